/*
 * Drains a descriptor, opened from a path or standard input, in blocks of up to 64 KiB until a
 * read returns 0; no size is asked for beforehand, so pipes work too.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"

namespace {

Failure read_failure(int host_errno) {
  return {dos_error_code(host_errno, false), host_errno};
}

Result<std::string> read_all(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0)
      return bytes;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return read_failure(errno);
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

Result<std::string> read_whole_file(const std::string& host_path) {
  if (host_path == "-")
    return read_all(0);
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return read_failure(errno);
  // A failure already holds its errno here, so close cannot change what is reported.
  Result<std::string> read = read_all(fd);
  ::close(fd);  // only read: a failed close loses nothing
  return read;
}
