#include "status/board_lock.h"

#include <string>

#include "platform/file_place.h"
#include "platform/run_lock.h"
#include "status/error_records.h"
#include "status/run_context.h"

void lock_board(RunContext& context) {
  const std::string& log_path = context.config.log_path;
  // A log whose directory does not exist has nothing to lock: the run goes
  // on to find the log missing.
  const FilePlace log = file_place(log_path);
  if (log.error != 0)
    return;
  if (take_run_lock(context.lock, log.dir, kRunLockWaitMs) == LockOutcome::kInUse) {
    set_error_message(context, log_path + " is in use by another run");
    terminate(context);
  }
}
