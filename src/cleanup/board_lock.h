// One clean-up run at a time on a board, and what killed runs left behind.
//
// The run takes the lock of its log's directory (platform/run_lock.h) right
// after the log opens, before the temporary log is made, and keeps it to
// its end. A second run waits up to a minute for it and then terminates
// with "<log> is in use by another run", having changed nothing. Where no
// lock can be had the run goes on without one.
#pragma once

#include <string>

#include "platform/run_lock.h"
#include "platform/text_file.h"

enum class BoardLock {
  kGoOn,     // the lock is ours, or none can be had here
  kInUse,    // another run kept it for the whole wait
  kLogGone,  // after the wait the log no longer opens
};

// Takes the lock of the directory of the log at `log_path`, open in `log`.
// After a wait the log is opened again: the run that held the lock may have
// replaced it.
BoardLock lock_board(RunLock& lock, LineReader& log, const std::string& log_path);

// With the lock held, removes the temporary files a killed run left in the
// log's directory (platform/stale_files.h): the hidden replacement files of
// the log and a temporary log LOG.$$$. The log itself is never removed.
// Without the lock nothing is removed.
void remove_left_overs(const RunLock& lock, const std::string& log_path);
