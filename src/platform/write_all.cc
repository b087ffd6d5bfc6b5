#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/user_break.h"

namespace {

constexpr int kWritablePollMs = 100;

}  // namespace

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) {
        if (user_break_due())
          return EINTR;
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kWritablePollMs) < 0 && errno == EINTR && user_break_due())
          return EINTR;
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}
