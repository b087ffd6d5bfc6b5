/*
 * Repeats write on what is left of the view until it is empty, so empty input succeeds without a
 * system call.
 */
#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/user_break.h"

namespace {

constexpr int kWritablePollMs = 100;

Failure write_failure(int host_errno) {
  return {dos_error_code(host_errno, true), host_errno};
}

}  // namespace

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) {
        if (user_break_due())
          return write_failure(EINTR);
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kWritablePollMs) < 0 && errno == EINTR && user_break_due())
          return write_failure(EINTR);
        // Whether poll found it ready, timed out or failed, the next write decides.
        continue;
      }
      return write_failure(errno);
    }
    // A write may take less than asked: after 4096 of 10000 bytes, 5904 remain.
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return {};
}
