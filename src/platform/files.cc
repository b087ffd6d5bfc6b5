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
// descriptor then blocks again for the reads. Gives the descriptor, or the
// failure, not noted: with the errno of the failed call, EISDIR for a
// directory, or none for a file of another kind.
Result<int> open_input(const std::string& host_path) {
  const auto refused = [&](const struct stat& st) {
    return Failure{kAccessDenied, S_ISDIR(st.st_mode) ? EISDIR : 0};
  };
  const auto failed = [](int host_errno) {
    return Failure{dos_error_code(host_errno, false), host_errno};
  };
  struct stat st;
  if (::stat(host_path.c_str(), &st) == 0 && !readable_kind(st))
    return refused(st);
  int fd;
  while ((fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0 &&
         errno == EINTR) {
    check_user_break();  // a slow disk or share: a break ends the wait and the run
  }
  if (fd < 0)
    return failed(errno);
  if (::fstat(fd, &st) != 0) {
    const int host_errno = errno;
    ::close(fd);
    return failed(host_errno);
  }
  if (!readable_kind(st)) {
    ::close(fd);
    return refused(st);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int host_errno = errno;
    ::close(fd);
    return failed(host_errno);
  }
  return fd;
}

// Notes that `path` could not be opened for reading, with open_input's
// failure, and gives it back (5 without an errno for a file of a kind not
// read).
Failure note_input_failure(std::string_view path, const Failure& failure) {
  if (failure.host_errno != 0)
    return note_failed_call(CallKind::kRead, path, failure.host_errno);
  return note_refused_call(CallKind::kRead, path, kAccessDenied, "it is not a regular file");
}

// Has the host file put on the disk, with its directory entry; a failure is
// noted under `name`.
Result<void> sync_named(const std::string& host_path, std::string_view name) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return note_failed_call(CallKind::kRead, name, errno);
  Result<void> synced;
  if (::fsync(fd) != 0)
    synced = note_failed_call(CallKind::kWrite, name, errno);
  ::close(fd);
  const size_t slash = host_path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : host_path.substr(0, slash));
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    // EINVAL: a file system that does not sync directories.
    if (::fsync(dir_fd) != 0 && errno != EINVAL && synced.ok())
      synced = note_failed_call(CallKind::kWrite, name, errno);
    ::close(dir_fd);
  }
  return synced;
}

// Copies from `in` (the file `in_name`) to `out` to the end of `in`. A read
// or write that a break interrupted fails with 255: the copy then stops, its
// descriptors are closed by the caller, and the break ends the run at the
// next check.
Result<void> copy_bytes(int in, std::string_view in_name, TextWriter& out) {
  static char buffer[kCopyBufferSize];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR && !user_break_due())
        continue;
      return note_failed_call(CallKind::kRead, in_name, errno);
    }
    if (got == 0)
      return {};
    if (const Result<void> written =
            write_through(out, std::string_view(buffer, static_cast<size_t>(got)));
        !written.ok())
      return written;
  }
}

}  // namespace

Result<void> open_for_reading(LineReader& reader, std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kRead, dos_path, host.failure);
  // What the reader had open was read: a failed close of it loses nothing.
  (void)close_reader(reader);
  const Result<int> input = open_input(host.value);
  if (!input.ok())
    return note_input_failure(dos_path, input.failure);
  start_reader(reader, input.value, dos_path);
  return {};
}

Result<void> create_file(TextWriter& writer, std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kCreate, dos_path, host.failure);
  return create_writer(writer, host.value, dos_path);
}

Result<void> append_to_file(TextWriter& writer, std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kWrite, dos_path, host.failure);
  return append_writer(writer, host.value, dos_path);
}

bool file_opens(std::string_view dos_path) {
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return false;
  const Result<int> input = open_input(host.value);
  if (!input.ok())
    return false;
  ::close(input.value);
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
  // A file that does not open holds nothing of the other one.
  const Result<int> a = open_input(kept);
  const Result<int> b = a.ok() ? open_input(from) : a;
  bool same = a.ok() && b.ok();
  static char first[kCopyBufferSize / 2];
  static char second[kCopyBufferSize / 2];
  for (off_t at = 0; same && at < kept_st.st_size;) {
    const ssize_t got = ::pread(a.value, first, sizeof first, at);
    same = got > 0 && ::pread(b.value, second, static_cast<size_t>(got), at) == got &&
           std::memcmp(first, second, static_cast<size_t>(got)) == 0;
    at += got > 0 ? got : 0;
  }
  if (a.ok())
    ::close(a.value);
  if (b.ok())
    ::close(b.value);
  return same;
}

}  // namespace

bool is_special_file(std::string_view dos_path) {
  const Result<std::string> host = resolve_dos_path(dos_path);
  struct stat st;
  return host.ok() && ::stat(host.value.c_str(), &st) == 0 && !readable_kind(st);
}

Result<void> keep_file_as(std::string_view from_dos_path, std::string_view to_dos_path) {
  const Result<std::string> from = resolve_dos_path(from_dos_path);
  const Result<std::string> to = resolve_dos_path(to_dos_path);
  if (!from.ok())
    return note_unresolved_path(CallKind::kRead, from_dos_path, from.failure);
  if (!to.ok())
    return note_unresolved_path(CallKind::kCreate, to_dos_path, to.failure);
  if (::linkat(AT_FDCWD, from.value.c_str(), AT_FDCWD, to.value.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP)
      return note_failed_call(CallKind::kCreate, to_dos_path, errno);
    if (const Result<void> copied = copy_file(from_dos_path, to_dos_path); !copied.ok())
      return copied;
  }
  if (!holds_the_bytes_of(to.value, from.value)) {
    return note_refused_call(CallKind::kCreate, to_dos_path, kAccessDenied,
                             "it does not hold the bytes of " + std::string(from_dos_path));
  }
  return {};
}

Result<void> sync_file(std::string_view dos_path) {
  const Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kWrite, dos_path, host.failure);
  return sync_named(host.value, dos_path);
}

Result<void> sync_host_file(const std::string& host_path) {
  return sync_named(host_path, host_path);
}

Result<void> delete_file(std::string_view dos_path) {
  if (is_null_device(dos_path))
    return note_refused_call(CallKind::kDelete, dos_path, kAccessDenied, "it is the null device");
  Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kDelete, dos_path, host.failure);
  if (::unlink(host.value.c_str()) != 0)
    return note_failed_call(CallKind::kDelete, dos_path, errno);
  return {};
}

Result<void> rename_file(std::string_view from_dos_path, std::string_view to_dos_path) {
  for (std::string_view path : {from_dos_path, to_dos_path}) {
    if (is_null_device(path))
      return note_refused_call(CallKind::kRename, path, kAccessDenied, "it is the null device");
  }
  Result<std::string> from = resolve_dos_path(from_dos_path);
  if (!from.ok())
    return note_unresolved_path(CallKind::kRename, from_dos_path, from.failure);
  Result<std::string> to = resolve_dos_path(to_dos_path);
  if (!to.ok())
    return note_unresolved_path(CallKind::kRename, to_dos_path, to.failure);
  if (::rename(from.value.c_str(), to.value.c_str()) != 0)
    return note_failed_call(CallKind::kRename, from_dos_path, errno);
  return {};
}

Result<int64_t> entry_size(std::string_view dos_path) {
  const Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return note_unresolved_path(CallKind::kRead, dos_path, host.failure);
  struct stat st;
  if (::stat(host.value.c_str(), &st) != 0)
    return note_failed_call(CallKind::kRead, dos_path, errno);
  return static_cast<int64_t>(st.st_size);
}

Result<void> copy_file(std::string_view from_dos_path, std::string_view to_dos_path) {
  Result<std::string> from = resolve_dos_path(from_dos_path);
  if (!from.ok())
    return note_unresolved_path(CallKind::kRead, from_dos_path, from.failure);
  Result<std::string> to = resolve_dos_path(to_dos_path);
  if (!to.ok())
    return note_unresolved_path(CallKind::kCreate, to_dos_path, to.failure);

  const Result<int> input = open_input(from.value);
  if (!input.ok())
    return note_input_failure(from_dos_path, input.failure);
  const int in = input.value;
  struct stat in_st;
  struct stat out_st;
  if (::fstat(in, &in_st) == 0 && ::stat(to.value.c_str(), &out_st) == 0 &&
      in_st.st_dev == out_st.st_dev && in_st.st_ino == out_st.st_ino && !S_ISCHR(in_st.st_mode)) {
    ::close(in);
    // Onto itself: nothing to copy, and the source stays.
    return note_refused_call(CallKind::kCreate, to_dos_path, kAccessDenied,
                             "it is the file copied");
  }
  FileReplacement copy;
  Result<void> copied = begin_replacement(copy, to_dos_path);
  if (copied.ok())
    copied = copy_bytes(in, from_dos_path, copy.writer);
  if (copied.ok())
    copied = commit_replacement(copy);
  ::close(in);
  return copied;
}

Result<int64_t> read_at(int fd, char* data, size_t size, int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, data, size, offset);
    if (got >= 0)
      return static_cast<int64_t>(got);
    if (errno != EINTR)
      return Failure{dos_error_code(errno, false), errno};
  }
}

Result<int64_t> descriptor_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return Failure{dos_error_code(errno, false), errno};
  return static_cast<int64_t>(st.st_size);
}
