#include "cleanup/board_lock.h"

#include "platform/file_place.h"
#include "platform/stale_files.h"

Result<BoardLock> lock_board(RunLock& lock, const std::string& log_path) {
  const Result<FilePlace> place = file_place(log_path);
  if (!place.ok())
    return BoardLock::kHeld;
  const Result<LockOutcome> locked = take_run_lock(lock, place.value.dir, kRunLockWaitMs);
  if (!locked.ok())
    return locked.failure;
  return locked.value == LockOutcome::kHeld ? BoardLock::kHeld : BoardLock::kInUse;
}

void remove_left_overs(const RunLock& lock, const std::string& log_path) {
  if (lock.fd < 0)
    return;
  // A file that cannot be removed stays, and the run goes on: LOG.$$$ is
  // made afresh in any case, and a hidden file is no one's log.
  remove_stale_replacements(log_path, log_path);
  remove_stale_files(lock.dir, {exact_name("LOG.$$$")}, log_path);
}
