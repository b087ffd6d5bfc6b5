#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/write_all.h"

namespace {

constexpr size_t kCopyBufferSize = 256 << 10;

// Opens a host path for reading; a directory counts as access denied.
// Returns the descriptor, or -1 with `*error` set to the DOS code.
int open_input(const std::string& host_path, int* error) {
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = dos_error_code(errno, false);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    *error = kAccessDenied;
    return -1;
  }
  return fd;
}

// Copies from `in` to `out` to the end of `in`; returns 0 or the DOS code.
int copy_bytes(int in, int out) {
  static char buffer[kCopyBufferSize];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return dos_error_code(errno, false);
    }
    if (got == 0)
      return 0;
    if (int err = write_all(out, std::string_view(buffer, static_cast<size_t>(got))))
      return dos_error_code(err, true);
  }
}

}  // namespace

int open_for_reading(LineReader& reader, std::string_view dos_path) {
  HostPath host = resolve_dos_path(dos_path);
  if (host.error != 0)
    return host.error;
  close_reader(reader);
  int error = 0;
  int fd = open_input(host.path, &error);
  if (fd < 0)
    return error;
  start_reader(reader, fd);
  return 0;
}

int create_file(TextWriter& writer, std::string_view dos_path) {
  HostPath host = resolve_dos_path(dos_path);
  if (host.error != 0)
    return host.error;
  return create_writer(writer, host.path);
}

int append_to_file(TextWriter& writer, std::string_view dos_path) {
  HostPath host = resolve_dos_path(dos_path);
  if (host.error != 0)
    return host.error;
  return append_writer(writer, host.path);
}

bool file_opens(std::string_view dos_path) {
  HostPath host = resolve_dos_path(dos_path);
  if (host.error != 0)
    return false;
  int error = 0;
  int fd = open_input(host.path, &error);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

int delete_file(std::string_view dos_path) {
  if (is_null_device(dos_path))
    return kAccessDenied;
  HostPath host = resolve_dos_path(dos_path);
  if (host.error != 0)
    return host.error;
  if (::unlink(host.path.c_str()) != 0)
    return dos_error_code(errno, true);
  return 0;
}

int rename_file(std::string_view from_dos_path, std::string_view to_dos_path) {
  if (is_null_device(from_dos_path) || is_null_device(to_dos_path))
    return kAccessDenied;
  HostPath from = resolve_dos_path(from_dos_path);
  if (from.error != 0)
    return from.error;
  HostPath to = resolve_dos_path(to_dos_path);
  if (to.error != 0)
    return to.error;
  if (::rename(from.path.c_str(), to.path.c_str()) != 0)
    return dos_error_code(errno, true);
  return 0;
}

int64_t entry_size(std::string_view dos_path, int* error) {
  int code = 0;
  int64_t size = -1;
  HostPath host = resolve_dos_path(dos_path);
  struct stat st;
  if (host.error != 0) {
    code = host.error;
  } else if (::stat(host.path.c_str(), &st) != 0) {
    code = dos_error_code(errno, false);
  } else {
    size = st.st_size;
  }
  if (error != nullptr)
    *error = code;
  return size;
}

int copy_file(std::string_view from_dos_path, std::string_view to_dos_path) {
  HostPath from = resolve_dos_path(from_dos_path);
  if (from.error != 0)
    return from.error;
  HostPath to = resolve_dos_path(to_dos_path);
  if (to.error != 0)
    return to.error;

  int error = 0;
  int in = open_input(from.path, &error);
  if (in < 0)
    return error;
  struct stat in_st;
  struct stat out_st;
  if (::fstat(in, &in_st) == 0 && ::stat(to.path.c_str(), &out_st) == 0 &&
      in_st.st_dev == out_st.st_dev && in_st.st_ino == out_st.st_ino && !S_ISCHR(in_st.st_mode)) {
    ::close(in);
    return kAccessDenied;  // onto itself: truncating the target would lose the source
  }
  int out = ::open(to.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    error = dos_error_code(errno, true);
    ::close(in);
    return error;
  }
  error = copy_bytes(in, out);
  ::close(in);
  if (::close(out) != 0 && error == 0)
    error = dos_error_code(errno, true);
  return error;
}
