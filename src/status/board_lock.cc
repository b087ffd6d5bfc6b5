#include "status/board_lock.h"

#include <string>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/file_place.h"
#include "platform/run_lock.h"
#include "platform/stale_files.h"
#include "status/config.h"

StepOutcome lock_board(std::string_view log_path, RunLock& lock) {
  // A log whose directory does not exist has nothing to lock: the run goes
  // on to find the log missing.
  const Result<FilePlace> log = file_place(log_path);
  if (!log.ok())
    return goes_on();
  const Result<LockOutcome> locked = take_run_lock(lock, log.value.dir, kRunLockWaitMs);
  if (!locked.ok()) {
    return terminates("Unable to lock " + lock.dir, "cannot lock " + lock.dir + ": " +
                                                        host_error_text(locked.failure.host_errno));
  }
  if (locked.value == LockOutcome::kInUse) {
    return terminates(std::string(log_path) + " is in use by another run",
                      std::string(log_path) + " is in use by another run");
  }
  return goes_on();
}

void remove_left_overs(const RunLock& lock, const StatusConfig& config) {
  if (lock.fd < 0)
    return;
  // A left-over that cannot be removed stays, and the run goes on: none of
  // them is read, and the fresh log and the replacements are made under
  // names of their own.
  // libzip writes an archive beside it under its name + "." + six
  // characters; the rollover writes the fresh log as MAIL.$$$.
  const StaleName archive_temp{"VT", 6, ".ZIP.", 6};
  remove_stale_files(lock.dir, {archive_temp, exact_name("MAIL.$$$")}, config.log_path);
  // The archive's directory is another one when the log is a link into
  // another directory or its directory is longer than log_dir holds. It is
  // cleaned while its own lock can be had at once. When it is the log's
  // directory the run's lock refuses this second one (a lock belongs to its
  // open directory), so that directory is not looked at twice.
  // A log_dir that names no directory is left empty; a directory whose lock
  // cannot be had is not cleaned either, whatever the reason.
  RunLock archive_lock;
  const Result<LockOutcome> archive_locked =
      take_run_lock(archive_lock, resolve_dos_path(config.log_dir).value, 0);
  if (archive_locked.ok() && archive_locked.value == LockOutcome::kHeld) {
    remove_stale_files(archive_lock.dir, {archive_temp}, config.log_path);
    release_run_lock(archive_lock);
  }
  for (const std::string& bulletin : {config.import_bulletin_path, config.export_bulletin_path,
                                      config.last_import_bulletin_path}) {
    remove_stale_replacements(bulletin, config.log_path);
  }
}
