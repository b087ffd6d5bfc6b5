#include "platform/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

int read_all(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0)
      return 0;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

int read_whole_file(const std::string& host_path, std::string& bytes) {
  bytes.clear();
  if (host_path == "-")
    return read_all(0, bytes);
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  const int error = read_all(fd, bytes);
  ::close(fd);
  return error;
}
