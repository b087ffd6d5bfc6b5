// One clean-up run at a time on a board, and what killed runs left behind.
//
// The run takes the lock of its log's directory (platform/run_lock.h) before
// it opens any file of the board, the log included, and keeps it to its end:
// whatever the run reads of the log is then what it replaces, and no other
// run replaces it meanwhile. A second run waits up to a minute for it and
// then terminates with "<log> is in use by another run", having changed
// nothing. Where no lock can be had (the directory cannot be opened, its
// file system cannot lock) the run terminates at once with "Unable to lock
// <directory>", having changed nothing either.
#pragma once

#include <string>

#include "platform/result.h"
#include "platform/run_lock.h"

enum class BoardLock {
  kHeld,   // the lock is ours, or the log's place does not exist
  kInUse,  // another run kept it for the whole wait
};

// Takes the lock of the directory of the log at `log_path`. A log whose
// place cannot be found has no directory to lock: the run goes on to find
// that the log does not open. Fails where no lock can be had, as
// take_run_lock does: lock.dir names the directory.
Result<BoardLock> lock_board(RunLock& lock, const std::string& log_path);

// With the lock held, removes the temporary files a killed run left in the
// log's directory (platform/stale_files.h): the hidden replacement files of
// the log and a temporary log LOG.$$$. The log itself is never removed.
// Without the lock nothing is removed.
void remove_left_overs(const RunLock& lock, const std::string& log_path);
