/*
 * Pushes a view through write(2) piece by piece; an empty view returns 0 without touching the
 * descriptor.
 */
#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kWritablePollMs = 100;

}  // namespace

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, kWritablePollMs);
        // The poll's result is not looked at; the next write reports any real error.
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}
