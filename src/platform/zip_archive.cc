/*
 * Adds or replaces one entry in a ZIP archive through libzip: the calls before zip_close only
 * queue the change, so a failure among them discards the handle and leaves the archive on disk as
 * it was.
 */
#include "platform/zip_archive.h"

#include <zip.h>

namespace {

// The best level of deflate.
constexpr zip_uint32_t kBestCompression = 9;

}  // namespace

bool add_to_zip(const std::string& archive_host_path, const std::string& file_host_path,
                std::string_view entry_name) {
  int error = 0;
  zip_t* archive = zip_open(archive_host_path.c_str(), ZIP_CREATE, &error);
  if (archive == nullptr)
    return false;
  // The whole file, as it is when the entry is added.
  zip_source_t* source = zip_source_file(archive, file_host_path.c_str(), 0, -1);
  const std::string name(entry_name);
  zip_int64_t index = -1;
  if (source != nullptr) {
    index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437);
    // libzip owns the source only once the add succeeds; until then it must be freed here.
    if (index < 0)
      zip_source_free(source);
  }
  if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                            ZIP_CM_DEFLATE, kBestCompression) != 0) {
    zip_discard(archive);
    return false;
  }
  return zip_close(archive) == 0;
}
