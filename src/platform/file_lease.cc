#include "platform/file_lease.h"

#include <fcntl.h>

#include <cerrno>

namespace {

LeaseOutcome take_lease(Lease& lease, int fd, int type) {
  end_lease(lease);
#if defined(F_SETLEASE)
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGIO, &ignore, &lease.io_action) != 0)
    return LeaseOutcome::kUnsupported;
  if (::fcntl(fd, F_SETLEASE, type) == 0) {
    lease.fd = fd;
    return LeaseOutcome::kHeld;
  }
  const int error = errno;
  ::sigaction(SIGIO, &lease.io_action, nullptr);
  // EAGAIN: a descriptor the lease forbids is open. EACCES: not the
  // program's file; EINVAL: no leases on this file or file system.
  return error == EAGAIN ? LeaseOutcome::kBusy : LeaseOutcome::kUnsupported;
#else
  (void)fd;
  (void)type;
  return LeaseOutcome::kUnsupported;
#endif
}

}  // namespace

LeaseOutcome take_read_lease(Lease& lease, int fd) {
  return take_lease(lease, fd, F_RDLCK);
}

LeaseOutcome take_write_lease(Lease& lease, int fd) {
  return take_lease(lease, fd, F_WRLCK);
}

void end_lease(Lease& lease) {
  if (lease.fd < 0)
    return;
#if defined(F_SETLEASE)
  ::fcntl(lease.fd, F_SETLEASE, F_UNLCK);
  // An open that broke the lease was told while SIGIO was ignored: no
  // signal is left pending to arrive after the action is back.
  ::sigaction(SIGIO, &lease.io_action, nullptr);
#endif
  lease.fd = -1;
}

Writers writers_of(int read_fd) {
  Lease lease;
  switch (take_read_lease(lease, read_fd)) {
    case LeaseOutcome::kHeld:
      end_lease(lease);
      return Writers::kNone;
    case LeaseOutcome::kBusy:
      return Writers::kSome;
    case LeaseOutcome::kUnsupported:
      break;
  }
  return Writers::kUnknown;
}
