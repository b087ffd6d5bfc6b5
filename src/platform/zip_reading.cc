/*
 * Keeps libzip's two handles as void pointers in a ZipReading and casts them back at each use.
 * Opening the archive lists its names, and a name's position is the index open_zip_entry takes.
 * read_zip_entry draws on the one open entry, so it needs a successful open_zip_entry before it.
 */
#include "platform/zip_reading.h"

#include <zip.h>

#include "platform/failure.h"
#include "platform/zip_error.h"

namespace {

zip_t* archive_of(const ZipReading& zip) {
  return static_cast<zip_t*>(zip.archive);
}

void close_entry(ZipReading& zip) {
  if (zip.entry != nullptr)
    (void)zip_fclose(static_cast<zip_file_t*>(zip.entry));  // only read: nothing to lose
  zip.entry = nullptr;
}

}  // namespace

Result<std::vector<std::string>> open_zip_reading(const std::string& host_path, ZipReading& zip) {
  const Result<zip_t*> opened = open_zip(host_path, ZIP_RDONLY, false);
  if (!opened.ok())
    return opened.failure;
  zip_t* archive = opened.value;
  zip.archive = archive;
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // An entry without a name still takes a place, as an empty string; skipping it would shift
    // every later name off its index.
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    names.emplace_back(name != nullptr ? name : "");
  }
  return names;
}

Result<void> open_zip_entry(ZipReading& zip, size_t index) {
  // The old entry goes first, so after a failed open no entry is open, not the previous one.
  close_entry(zip);
  zip_file_t* entry = zip_fopen_index(archive_of(zip), index, 0);
  if (entry == nullptr)
    return zip_failure(zip_get_error(archive_of(zip)), false);
  zip.entry = entry;
  return {};
}

Result<size_t> read_zip_entry(ZipReading& zip, char* buffer, size_t size) {
  zip_file_t* entry = static_cast<zip_file_t*>(zip.entry);
  const zip_int64_t got = zip_fread(entry, buffer, size);
  if (got < 0)
    return zip_failure(zip_file_get_error(entry), false);
  return static_cast<size_t>(got);
}

void close_zip_reading(ZipReading& zip) {
  // The entry is closed before the archive it reads from. Both pointers end up null, so a second
  // call does nothing.
  close_entry(zip);
  if (zip.archive != nullptr)
    zip_discard(archive_of(zip));
  zip.archive = nullptr;
}
