// One status run at a time on a board, and what killed runs left behind.
//
// The run takes the lock of its log's directory (platform/run_lock.h) right
// after the configuration is read, before a bulletin, the log or any
// temporary file is touched, and keeps it to its end. A second run waits up
// to a minute for it and then terminates with "<log> is in use by another
// run", having changed nothing. Where no lock can be had (the directory
// cannot be opened, its file system cannot lock) the run terminates at once
// with "Unable to lock <directory>", having changed nothing either.
#pragma once

#include <string_view>

#include "platform/run_lock.h"
#include "status/step_outcome.h"

struct StatusConfig;

// Takes the lock of the directory of `log_path` into `lock`; the run
// terminates when another run keeps it or it cannot be had. A log whose
// directory does not exist has nothing to lock: the run goes on to find the
// log missing.
StepOutcome lock_board(std::string_view log_path, RunLock& lock);

// With the lock held (and the bulletin paths checked, so that none names a
// file of the run), removes the temporary files a killed run of this
// program left (platform/stale_files.h): the archiver's temporary archives
// "VT" + six digits + ".ZIP." + six characters and a fresh log MAIL.$$$ in
// the log's directory, the temporary archives in the archive's directory
// (log_dir) when that is another one, and the hidden replacement files of
// the three bulletins beside them. The log itself is never removed.
// Without the lock nothing is removed.
void remove_left_overs(const RunLock& lock, const StatusConfig& config);
