#include "cleanup/board_lock.h"

#include "cleanup/driver.h"
#include "cleanup/error_records.h"
#include "cleanup/run_context.h"
#include "platform/file_place.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "platform/stale_files.h"

void lock_board(CleanupContext& context) {
  const FilePlace log = file_place(context.log_path);
  if (log.error != 0)
    return;
  const LockOutcome outcome = take_run_lock(context.lock, log.dir, kRunLockWaitMs);
  if (outcome == LockOutcome::kInUse) {
    set_cleanup_error_message(context, context.log_path + " is in use by another run");
    cleanup_terminate(context);
  }
  if (outcome == LockOutcome::kHeld && context.lock.waited) {
    close_reader(context.log);  // nothing was read from it yet
    if (open_for_reading(context.log, context.log_path) != 0)
      show_cleanup_usage(context);
  }
}

void remove_left_overs(CleanupContext& context) {
  if (context.lock.fd < 0)
    return;
  remove_stale_replacements(context.log_path, context.log_path);
  remove_stale_files(context.lock.dir, {exact_name("LOG.$$$")}, context.log_path);
}
