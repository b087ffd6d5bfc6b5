#include "platform/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include "platform/files.h"
#include "platform/break_flag.h"

namespace {

// The best level of deflate.
constexpr zip_uint32_t kBestCompression = 9;

// libzip asks this between the blocks it deflates.
int cancelled_by_a_break(zip_t*, void*) {
  return user_break_pending() ? 1 : 0;
}

}  // namespace

bool add_to_zip(const std::string& archive_host_path, const std::string& file_host_path,
                std::string_view entry_name) {
  struct stat file;
  if (::stat(file_host_path.c_str(), &file) != 0)
    return false;
  int error = 0;
  zip_t* archive = zip_open(archive_host_path.c_str(), ZIP_CREATE, &error);
  if (archive == nullptr)
    return false;
  zip_register_cancel_callback_with_state(archive, cancelled_by_a_break, nullptr, nullptr);
  // The file as long as it is now (-1, for an empty file: to its end).
  const zip_int64_t length = file.st_size > 0 ? file.st_size : -1;
  zip_source_t* source = zip_source_file(archive, file_host_path.c_str(), 0, length);
  const std::string name(entry_name);
  zip_int64_t index = -1;
  if (source != nullptr) {
    index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437);
    if (index < 0)
      zip_source_free(source);
  }
  if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                            ZIP_CM_DEFLATE, kBestCompression) != 0) {
    zip_discard(archive);
    return false;
  }
  if (zip_close(archive) != 0) {
    // The temporary archive is gone; the handle is freed without writing.
    zip_discard(archive);
    return false;
  }
  return sync_host_file(archive_host_path) == 0;
}
