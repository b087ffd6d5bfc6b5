#include "platform/run_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/failure.h"
#include "platform/user_break.h"

namespace {

constexpr int kRetryMs = 50;

int64_t monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The directory as the record names it: its absolute path, where the host
// can tell it, so that "." says which directory it was.
std::string absolute_or_given(const std::string& dir) {
  char resolved[PATH_MAX];
  if (::realpath(dir.empty() ? "." : dir.c_str(), resolved) != nullptr)
    return resolved;
  return dir;
}

Failure lock_failure(int host_errno) {
  return {dos_error_code(host_errno, false), host_errno};
}

}  // namespace

Result<LockOutcome> take_run_lock(RunLock& lock, const std::string& dir, int wait_ms) {
  release_run_lock(lock);
  lock.dir = absolute_or_given(dir);
  const int fd = dir.empty() ? -1 : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return lock_failure(dir.empty() ? ENOENT : errno);
  const int64_t deadline = monotonic_ms() + wait_ms;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR)
      continue;
    if (error != EWOULDBLOCK || monotonic_ms() >= deadline) {
      ::close(fd);
      if (error == EWOULDBLOCK)
        return LockOutcome::kInUse;
      return lock_failure(error);
    }
    lock.waited = true;
    // A break ends the process here; the descriptor goes with it.
    check_user_break();
    ::poll(nullptr, 0, kRetryMs);
  }
  lock.fd = fd;
  return LockOutcome::kHeld;
}

void release_run_lock(RunLock& lock) {
  if (lock.fd >= 0)
    ::close(lock.fd);
  lock = RunLock{};
}
