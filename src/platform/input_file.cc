/*
 * Wraps POSIX open, read and close around one descriptor, handed from call to call in an
 * InputFile. A successful open_input comes first and close_input last; between them the
 * descriptor's own offset keeps the position.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"

namespace {

Failure read_failure(int host_errno) {
  return {dos_error_code(host_errno, false), host_errno};
}

}  // namespace

Result<InputFile> open_input(const std::string& host_path) {
  if (host_path == "-")
    return InputFile{0, false};
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return read_failure(errno);
  return InputFile{fd, true};
}

Result<size_t> read_input(const InputFile& file, char* buffer, size_t size) {
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, size);
    if (got >= 0)
      return static_cast<size_t>(got);
    if (errno != EINTR)
      return read_failure(errno);
  }
}

Result<size_t> read_input_fully(const InputFile& file, char* buffer, size_t size) {
  size_t have = 0;
  while (have < size) {
    // With 3 of 8 bytes gathered, the next call asks for 5 at buffer + 3.
    const Result<size_t> got = read_input(file, buffer + have, size - have);
    // A failure drops the count of the bytes already gathered.
    if (!got.ok())
      return got;
    if (got.value == 0)
      break;
    have += got.value;
  }
  return have;
}

bool is_regular_file(const std::string& host_path) {
  struct stat status {};
  return host_path != "-" && ::stat(host_path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void close_input(InputFile& file) {
  if (file.owned && file.fd >= 0)
    ::close(file.fd);  // only read: a failed close loses nothing
  // Back to fd -1 and not owned, so closing twice does nothing.
  file = InputFile{};
}
