// One run at a time on a board: a run takes an exclusive lock (flock) on the
// directory that holds its mail log (platform/file_place.h: after a symbolic
// link of the log itself, the directory of its target), because that is
// where the fresh log, the temporary log and the replacement files are
// made. Two logs in one directory share those names, so they share the lock
// as well. The lock belongs to the open directory: it is held until the
// descriptor is closed, which for a run's lock is the end of the process
// (the descriptor is closed on exec, so a program the run starts does not
// keep it). A second descriptor of the same directory, even in the same
// process, finds it taken.
//
// Where the directory cannot be opened, or its file system has no flock
// (ENOLCK, EINVAL, EOPNOTSUPP, or any other failure but "taken"), no lock
// can be had, and the run ends as when another run keeps it: a run without
// the lock could replace the log under another run's hands.
#pragma once

#include <string>

#include "platform/result.h"

// How long a second run waits for the lock before it gives up.
constexpr int kRunLockWaitMs = 60'000;

struct RunLock {
  int fd = -1;          // the locked directory; -1 while no lock is held
  std::string dir;      // its host path, absolute where it can be made so,
                        // also when the lock could not be had (for the record)
  bool waited = false;  // the lock was taken by another run at the first try
};

enum class LockOutcome {
  kHeld,   // the lock is ours
  kInUse,  // another run kept it for the whole wait
};

// Takes the lock of the host directory `dir`, trying again every 50 ms for
// up to `wait_ms` milliseconds while another run holds it. The wait is
// measured on the monotonic clock, and a user break between tries ends the
// process (user_break.h). Fails where no lock can be had here (the
// directory cannot be opened, or its file system cannot lock it), with the
// errno that says why (ENOENT for an empty `dir`); nothing is noted
// (failed_call.h): the run says which directory it could not lock.
Result<LockOutcome> take_run_lock(RunLock& lock, const std::string& dir, int wait_ms);

// Gives the lock up and closes the directory.
void release_run_lock(RunLock& lock);
