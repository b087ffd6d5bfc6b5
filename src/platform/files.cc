#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dos_path.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/replace_file.h"
#include "platform/user_break.h"

namespace {

constexpr size_t kCopyBufferSize = 256 << 10;

// Whether a file of this kind can be read: a regular file, or the null
// device (empty). Anything else (a directory, a FIFO, a socket, a terminal
// or another device) would hand the reader no lines, lines it has to wait
// for without end, or bytes without end.
bool readable_kind(const struct stat& st) {
  if (S_ISREG(st.st_mode))
    return true;
  struct stat null_device;
  return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(null_device.st_mode) && st.st_rdev == null_device.st_rdev;
}

// Opens a host path for reading, without waiting and without touching a
// device: a file of another kind than readable_kind's is refused as access
// denied, before it is opened (so no device sees an open) and again after
// (the name may have changed in between; the open does not wait for a
// FIFO's writer and takes no terminal as the controlling one). The
// descriptor then blocks again for the reads. Returns the descriptor, or -1
// with `*host_errno` set: the errno of the failed call, EISDIR for a
// directory, or 0 for a file of another kind.
int open_input(const std::string& host_path, int* host_errno) {
  const auto refused = [&](const struct stat& st) {
    *host_errno = S_ISDIR(st.st_mode) ? EISDIR : 0;
    return -1;
  };
  struct stat st;
  if (::stat(host_path.c_str(), &st) == 0 && !readable_kind(st))
    return refused(st);
  int fd;
  while ((fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0 &&
         errno == EINTR) {
    check_user_break();  // a slow disk or share: a break ends the wait and the run
  }
  if (fd < 0) {
    *host_errno = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    *host_errno = errno;
    ::close(fd);
    return -1;
  }
  if (!readable_kind(st)) {
    ::close(fd);
    return refused(st);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *host_errno = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// Notes that `path` could not be opened for reading, with open_input's
// `host_errno`; gives back the DOS code (5 for a file of a kind not read).
int note_input_failure(std::string_view path, int host_errno) {
  if (host_errno != 0)
    return note_failed_call(CallKind::kRead, path, host_errno).code;
  return note_refused_call(CallKind::kRead, path, kAccessDenied, "it is not a regular file").code;
}

// Has the host file put on the disk, with its directory entry. Returns 0 or
// the DOS code, noted under `name`.
int sync_named(const std::string& host_path, std::string_view name) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return note_failed_call(CallKind::kRead, name, errno).code;
  int error = ::fsync(fd) == 0 ? 0 : note_failed_call(CallKind::kWrite, name, errno).code;
  ::close(fd);
  const size_t slash = host_path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : host_path.substr(0, slash));
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    // EINVAL: a file system that does not sync directories.
    if (::fsync(dir_fd) != 0 && errno != EINVAL && error == 0)
      error = note_failed_call(CallKind::kWrite, name, errno).code;
    ::close(dir_fd);
  }
  return error;
}

// Copies from `in` (the file `in_name`) to `out` to the end of `in`;
// returns 0 or the DOS code (255 for a read or write that a break
// interrupted: the copy then stops, its descriptors are closed by the
// caller, and the break ends the run at the next check).
int copy_bytes(int in, std::string_view in_name, TextWriter& out) {
  static char buffer[kCopyBufferSize];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR && !user_break_due())
        continue;
      return note_failed_call(CallKind::kRead, in_name, errno).code;
    }
    if (got == 0)
      return 0;
    if (int error =
            write_through(out, std::string_view(buffer, static_cast<size_t>(got))).failure.code)
      return error;
  }
}

}  // namespace

int open_for_reading(LineReader& reader, std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kRead, dos_path, host.failure).code;
  // What the reader had open was read: a failed close of it loses nothing.
  (void)close_reader(reader);
  int host_errno = 0;
  int fd = open_input(host.value, &host_errno);
  if (fd < 0)
    return note_input_failure(dos_path, host_errno);
  start_reader(reader, fd, dos_path);
  return 0;
}

int create_file(TextWriter& writer, std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kCreate, dos_path, host.failure).code;
  return create_writer(writer, host.value, dos_path).failure.code;
}

int append_to_file(TextWriter& writer, std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kWrite, dos_path, host.failure).code;
  return append_writer(writer, host.value, dos_path).failure.code;
}

bool file_opens(std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return false;
  int host_errno = 0;
  int fd = open_input(host.value, &host_errno);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

bool same_file(std::string_view first_dos_path, std::string_view second_dos_path) {
  const Result<std::string> first = resolve_dos_path(first_dos_path);
  const Result<std::string> second = resolve_dos_path(second_dos_path);
  if (!first.ok() || !second.ok())
    return false;
  struct stat first_st;
  struct stat second_st;
  const bool first_exists = ::stat(first.value.c_str(), &first_st) == 0;
  const bool second_exists = ::stat(second.value.c_str(), &second_st) == 0;
  if (first_exists && second_exists)
    return first_st.st_dev == second_st.st_dev && first_st.st_ino == second_st.st_ino;
  if (first_exists != second_exists)
    return false;
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(first.value), ignored) ==
         std::filesystem::weakly_canonical(std::filesystem::absolute(second.value), ignored);
}

bool file_exists(std::string_view dos_path) {
  const Result<std::string> host = resolve_dos_path(dos_path);
  struct stat st;
  return host.ok() && ::lstat(host.value.c_str(), &st) == 0;
}

namespace {

// True when `kept` holds the bytes of `from` it has (all of them, unless
// `from` grew since): the same file, or a copy of it.
bool holds_the_bytes_of(const std::string& kept, const std::string& from) {
  struct stat kept_st;
  struct stat from_st;
  if (::stat(kept.c_str(), &kept_st) != 0 || ::stat(from.c_str(), &from_st) != 0)
    return false;
  if (kept_st.st_dev == from_st.st_dev && kept_st.st_ino == from_st.st_ino)
    return true;
  if (kept_st.st_size > from_st.st_size)
    return false;
  int host_errno = 0;
  const int a = open_input(kept, &host_errno);
  const int b = a < 0 ? -1 : open_input(from, &host_errno);
  bool same = a >= 0 && b >= 0;
  static char first[kCopyBufferSize / 2];
  static char second[kCopyBufferSize / 2];
  for (off_t at = 0; same && at < kept_st.st_size;) {
    const ssize_t got = ::pread(a, first, sizeof first, at);
    same = got > 0 && ::pread(b, second, static_cast<size_t>(got), at) == got &&
           std::memcmp(first, second, static_cast<size_t>(got)) == 0;
    at += got > 0 ? got : 0;
  }
  if (a >= 0)
    ::close(a);
  if (b >= 0)
    ::close(b);
  return same;
}

}  // namespace

bool is_special_file(std::string_view dos_path) {
  const Result<std::string> host = resolve_dos_path(dos_path);
  struct stat st;
  return host.ok() && ::stat(host.value.c_str(), &st) == 0 && !readable_kind(st);
}

int keep_file_as(std::string_view from_dos_path, std::string_view to_dos_path) {
  const Result<std::string> from = resolve_dos_path(from_dos_path);
  const Result<std::string> to = resolve_dos_path(to_dos_path);
  if (!from.ok())
    return note_unresolved_path(CallKind::kRead, from_dos_path, from.failure).code;
  if (!to.ok())
    return note_unresolved_path(CallKind::kCreate, to_dos_path, to.failure).code;
  int error = 0;
  if (::linkat(AT_FDCWD, from.value.c_str(), AT_FDCWD, to.value.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP)
      return note_failed_call(CallKind::kCreate, to_dos_path, errno).code;
    error = copy_file(from_dos_path, to_dos_path);
  }
  if (error == 0 && !holds_the_bytes_of(to.value, from.value)) {
    error = note_refused_call(CallKind::kCreate, to_dos_path, kAccessDenied,
                              "it does not hold the bytes of " + std::string(from_dos_path))
                .code;
  }
  return error;
}

int sync_file(std::string_view dos_path) {
  const Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kWrite, dos_path, host.failure).code;
  return sync_named(host.value, dos_path);
}

int sync_host_file(const std::string& host_path) {
  return sync_named(host_path, host_path);
}

int delete_file(std::string_view dos_path) {
  if (is_null_device(dos_path))
    return note_refused_call(CallKind::kDelete, dos_path, kAccessDenied, "it is the null device")
        .code;
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kDelete, dos_path, host.failure).code;
  if (::unlink(host.value.c_str()) != 0)
    return note_failed_call(CallKind::kDelete, dos_path, errno).code;
  return 0;
}

int rename_file(std::string_view from_dos_path, std::string_view to_dos_path) {
  for (std::string_view path : {from_dos_path, to_dos_path}) {
    if (is_null_device(path))
      return note_refused_call(CallKind::kRename, path, kAccessDenied, "it is the null device")
          .code;
  }
  Result<std::string> from = resolve_dos_path(from_dos_path);
  if (!from.ok())
    return note_unresolved_path(CallKind::kRename, from_dos_path, from.failure).code;
  Result<std::string> to = resolve_dos_path(to_dos_path);
  if (!to.ok())
    return note_unresolved_path(CallKind::kRename, to_dos_path, to.failure).code;
  if (::rename(from.value.c_str(), to.value.c_str()) != 0)
    return note_failed_call(CallKind::kRename, from_dos_path, errno).code;
  return 0;
}

int64_t entry_size(std::string_view dos_path, int* error) {
  int code = 0;
  int64_t size = -1;
  Result<std::string> host = resolve_dos_path(dos_path);
  struct stat st;
  if (!host.ok()) {
    code = note_unresolved_path(CallKind::kRead, dos_path, host.failure).code;
  } else if (::stat(host.value.c_str(), &st) != 0) {
    code = note_failed_call(CallKind::kRead, dos_path, errno).code;
  } else {
    size = st.st_size;
  }
  if (error != nullptr)
    *error = code;
  return size;
}

int copy_file(std::string_view from_dos_path, std::string_view to_dos_path) {
  Result<std::string> from = resolve_dos_path(from_dos_path);
  if (!from.ok())
    return note_unresolved_path(CallKind::kRead, from_dos_path, from.failure).code;
  Result<std::string> to = resolve_dos_path(to_dos_path);
  if (!to.ok())
    return note_unresolved_path(CallKind::kCreate, to_dos_path, to.failure).code;

  int host_errno = 0;
  int in = open_input(from.value, &host_errno);
  if (in < 0)
    return note_input_failure(from_dos_path, host_errno);
  struct stat in_st;
  struct stat out_st;
  if (::fstat(in, &in_st) == 0 && ::stat(to.value.c_str(), &out_st) == 0 &&
      in_st.st_dev == out_st.st_dev && in_st.st_ino == out_st.st_ino && !S_ISCHR(in_st.st_mode)) {
    ::close(in);
    // Onto itself: nothing to copy, and the source stays.
    return note_refused_call(CallKind::kCreate, to_dos_path, kAccessDenied, "it is the file copied")
        .code;
  }
  FileReplacement copy;
  int error = begin_replacement(copy, to_dos_path);
  if (error == 0)
    error = copy_bytes(in, from_dos_path, copy.writer);
  if (error == 0)
    error = commit_replacement(copy);
  ::close(in);
  return error;
}

int64_t read_at(int fd, char* data, size_t size, int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, data, size, offset);
    if (got >= 0 || errno != EINTR)
      return got;
  }
}

int64_t descriptor_size(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}
