#include "platform/zip_reading.h"

#include <zip.h>

#include <cerrno>

#include "platform/failure.h"

namespace {

zip_t* archive_of(const ZipReading& zip) {
  return static_cast<zip_t*>(zip.archive);
}

// libzip's error as a failure: the errno of the host's call behind it,
// ENOENT for a missing archive (which libzip tells by a code of its own),
// or none for a reason of libzip's own.
Failure zip_failure(zip_error_t* error) {
  int host_errno = 0;
  if (zip_error_code_zip(error) == ZIP_ER_NOENT)
    host_errno = ENOENT;
  else if (zip_error_system_type(error) == ZIP_ET_SYS)
    host_errno = zip_error_code_system(error);
  return {host_errno != 0 ? dos_error_code(host_errno, false) : 100, host_errno};
}

void close_entry(ZipReading& zip) {
  if (zip.entry != nullptr)
    (void)zip_fclose(static_cast<zip_file_t*>(zip.entry));  // only read: nothing to lose
  zip.entry = nullptr;
}

}  // namespace

Result<std::vector<std::string>> open_zip_reading(const std::string& host_path, ZipReading& zip) {
  int code = 0;
  zip_t* archive = zip_open(host_path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const Failure failure = zip_failure(&error);
    zip_error_fini(&error);
    return failure;
  }
  zip.archive = archive;
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    names.emplace_back(name != nullptr ? name : "");
  }
  return names;
}

Result<void> open_zip_entry(ZipReading& zip, size_t index) {
  close_entry(zip);
  zip_file_t* entry = zip_fopen_index(archive_of(zip), index, 0);
  if (entry == nullptr)
    return zip_failure(zip_get_error(archive_of(zip)));
  zip.entry = entry;
  return {};
}

Result<size_t> read_zip_entry(ZipReading& zip, char* buffer, size_t size) {
  zip_file_t* entry = static_cast<zip_file_t*>(zip.entry);
  const zip_int64_t got = zip_fread(entry, buffer, size);
  if (got < 0)
    return zip_failure(zip_file_get_error(entry));
  return static_cast<size_t>(got);
}

void close_zip_reading(ZipReading& zip) {
  close_entry(zip);
  if (zip.archive != nullptr)
    zip_discard(archive_of(zip));
  zip.archive = nullptr;
}
