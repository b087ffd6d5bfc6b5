#include "cleanup/board_lock.h"

#include "platform/file_place.h"
#include "platform/files.h"
#include "platform/stale_files.h"

BoardLock lock_board(RunLock& lock, LineReader& log, const std::string& log_path) {
  // A log whose place cannot be found has no directory to lock: the run
  // goes on without a lock, as where none can be had.
  const FilePlace place = file_place(log_path);
  if (place.error != 0)
    return BoardLock::kGoOn;
  const LockOutcome outcome = take_run_lock(lock, place.dir, kRunLockWaitMs);
  if (outcome == LockOutcome::kInUse)
    return BoardLock::kInUse;
  if (outcome == LockOutcome::kHeld && lock.waited) {
    close_reader(log);  // nothing was read from it yet: a failed close loses nothing
    if (open_for_reading(log, log_path) != 0)
      return BoardLock::kLogGone;
  }
  return BoardLock::kGoOn;
}

void remove_left_overs(const RunLock& lock, const std::string& log_path) {
  if (lock.fd < 0)
    return;
  // A file that cannot be removed stays, and the run goes on: LOG.$$$ is
  // made afresh in any case, and a hidden file is no one's log.
  remove_stale_replacements(log_path, log_path);
  remove_stale_files(lock.dir, {exact_name("LOG.$$$")}, log_path);
}
