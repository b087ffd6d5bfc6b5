// File leases, where the host has them (Linux: fcntl F_SETLEASE). The
// programs hold one only for a moment, to learn something no other call
// tells: that no process has a file open for writing any more (a read
// lease), or that no other process has a file open at all, so that nothing
// but this program can write to it until the lease is given back (a write
// lease). Each is given back at once, by the caller, after one check or one
// write.
//
// Host choices:
//   - While a lease is held, another process's open of the file waits for
//     it to be given back, and the host tells the holder by a SIGIO, whose
//     default action would end the process: SIGIO is ignored while a lease
//     is held (the programs use it for nothing else). An open made with
//     O_NONBLOCK fails with EWOULDBLOCK meanwhile instead of waiting.
//   - A lease can be had only on a regular file that the program owns (or
//     as root) and on a file system that has leases; elsewhere the answer
//     is kUnsupported and the caller does without.
#pragma once

#include <signal.h>

enum class LeaseOutcome {
  kHeld,         // the lease is held: end_lease gives it back
  kBusy,         // another descriptor of the file is open as the lease forbids
  kUnsupported,  // no lease on this file: not the program's, or no leases here
};

struct Lease {
  int fd = -1;                      // the descriptor that holds it; -1 when none is held
  struct sigaction io_action = {};  // SIGIO's action before the lease
};

// A read lease on `fd`, open for reading only: held only while no process,
// this one included, has the file open for writing.
[[nodiscard]] LeaseOutcome take_read_lease(Lease& lease, int fd);

// A write lease on `fd`, open for writing: held only while no other
// descriptor of the file is open in any process, for reading or writing.
[[nodiscard]] LeaseOutcome take_write_lease(Lease& lease, int fd);

// Gives the lease back (nothing when none is held).
void end_lease(Lease& lease);

// Whether any process has the file open for writing, as far as the host
// can tell, from a descriptor open for reading only.
enum class Writers { kNone, kSome, kUnknown };
[[nodiscard]] Writers writers_of(int read_fd);
