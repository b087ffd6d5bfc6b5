#include "cleanup/driver.h"

#include <string>

#include "cleanup/banner.h"
#include "cleanup/board_lock.h"
#include "cleanup/run_context.h"
#include "cleanup/run_records.h"
#include "cleanup/size_report.h"
#include "cleanup/trim.h"
#include "common/console.h"
#include "common/dates.h"
#include "common/end_reason.h"
#include "platform/disk.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace {

constexpr size_t kLogPathLength = 79;
constexpr std::string_view kTempLogName = "LOG.$$$";
constexpr int kOutcomeColumn = 3;
constexpr int kOnlyTodayColumn = 33;

// The message, the termination, exit code 1; `reason` says why on standard
// error.
[[noreturn]] void terminate(CleanupContext& context, std::string_view message, std::string reason) {
  context.records.end_reasons.push_back(std::move(reason));
  set_cleanup_error_message(context.records, message);
  cleanup_terminate(context.records, context.trim.log);
}

// What the call that failed last says, for standard error.
std::string failed_call_now() {
  return failed_call_reason(last_failed_call());
}

// The size in bytes of the log as decimal text, every digit. Only shown: a
// size that cannot be read shows as 0 (before the trim such a log ends the
// run, see check_the_log).
std::string log_file_size(std::string_view log_path) {
  return std::to_string(entry_size(log_path).value);
}

// The clock first: a record of a break at once carries the run's time.
void start_screen(CleanupRecords& records) {
  Console& console = records.console;
  read_run_clock(records);
  console.saved_attribute = console.screen.attribute;
  detect_display(console);
  hide_cursor(console);
  records.progress_row = where_row(console);
  write_line_end(console);
}

// The log's path from the command line; the usage screen without one.
void take_log_path(CleanupRecords& records) {
  if (records.args.empty())
    show_cleanup_usage(records);
  records.log_path = upper_case(records.args.front()).substr(0, kLogPathLength);
}

// The lock comes before any file of the board is opened: what the run reads
// of the log is then the log it replaces.
void take_the_board(CleanupContext& context) {
  const std::string& log_path = context.records.log_path;
  const Result<BoardLock> locked = lock_board(context.lock, log_path);
  if (!locked.ok()) {
    terminate(
        context, "Unable to lock " + context.lock.dir,
        "cannot lock " + context.lock.dir + ": " + host_error_text(locked.failure.host_errno));
  }
  if (locked.value == BoardLock::kInUse)
    terminate(context, log_path + " is in use by another run",
              log_path + " is in use by another run");
  remove_left_overs(context.lock, log_path);
}

void open_log(CleanupContext& context) {
  if (!open_for_reading(context.trim.log, context.records.log_path).ok()) {
    context.records.end_reasons.push_back(failed_call_now());
    show_cleanup_usage(context.records);
  }
}

// Room for a copy of the log, and a log that is not empty. Returns its size
// as text.
std::string check_the_log(CleanupContext& context) {
  const std::string& log_path = context.records.log_path;
  const std::string size_text = log_file_size(log_path);
  // The free space is that of the file system holding the log (a path
  // without a drive letter names no drive of its own). Free space that
  // cannot be measured (-1) is no room, as for the status program's
  // rollover; a size that cannot be read is none.
  const Result<int64_t> measured = entry_size(log_path);
  const int64_t size = measured.ok() ? measured.value : -1;
  const std::string size_reason = size < 0 ? failed_call_now() : log_path + " is empty";
  if (const int64_t free = free_space_for(log_path); free < size) {
    terminate(context, "No " + size_text + " free Hard drive space for " + log_path,
              free < 0 ? "the free space for a copy of " + log_path + " cannot be measured"
                       : log_path + " needs " + size_text + " bytes free for its trimmed copy, " +
                             std::to_string(free) + " are");
  }
  if (size <= 0)
    terminate(context, "Could Not get log file size", size_reason);
  return size_text;
}

// The temporary log LOG.$$$ becomes the new log: it is made beside the log
// now, and whether it may replace the log is asked when it does. A log named
// LOG.$$$ is refused, not replaced by itself.
void begin_new_log(CleanupContext& context) {
  if (!begin_replacement(context.records.log_files.new_log, context.records.log_path, kTempLogName,
                         TargetCheck::kAtCommit)
           .ok())
    terminate(context, "Could not open temporary log file", failed_call_now());
}

void draw_working_banner(CleanupRecords& records) {
  write_cleanup_working_line(records.console);
  draw_cleanup_banner(records.console, false);
  records.progress_row = where_row(records.console) - kBannerHeight;
}

// The outcome on the progress row, and after a trim the size report below
// the banner; the cursor then goes five rows down, where that row is on the
// screen. A trim that could not go on terminates.
void show_outcome(CleanupContext& context, TrimOutcome outcome, const std::string& start_size) {
  CleanupRecords& records = context.records;
  Console& console = records.console;
  switch (outcome) {
    case TrimOutcome::kFailed:
      end_process(context.trim.failure);
    case TrimOutcome::kNoStartingDate:
      terminate(context, "Error in " + records.log_path + ", starting date not found",
                records.log_path + " has no starting date: no dated line before its last line");
    case TrimOutcome::kLayoutNotUnderstood:
      terminate(context, "Log layout not understood, log left as it is",
                records.log_path +
                    " is left as it is: trimmed, it would not count as it does, or bytes"
                    " follow a Ctrl-Z");
    case TrimOutcome::kOnlyToday:
      go_to(console, kOnlyTodayColumn, records.progress_row);
      write_coloured(console, kLightRed, "Only Today's data in log");
      break;
    case TrimOutcome::kRolloverRequired:
      go_to(console, kOutcomeColumn, records.progress_row);
      write_coloured(console, kLightRed, "Log Rollover required: ");
      write_coloured(console, kYellow, records.log_path);
      clear_to_eol(console);
      break;
    case TrimOutcome::kSummarised:
    case TrimOutcome::kLeftAsItIs:
    case TrimOutcome::kTrimmed:
      go_to(console, kOutcomeColumn, records.progress_row);
      write_coloured(console, kWhite, "All finished working on ");
      write_coloured(console, kLightRed, records.log_path);
      clear_to_eol(console);
      break;
  }
  if (outcome == TrimOutcome::kTrimmed) {
    // The size of the log the run leaves: what a tosser still wrote to the
    // old file carried over, an unfinished last line ended.
    if (int error = finish_trim(context.trim, records.log_files.replaced_log))
      end_process(error);
    const std::string end_size = log_file_size(records.log_path);
    records.progress_row += kBannerHeight;
    report_size_change(console, records.progress_row,
                       {start_size, end_size, context.trim.old_lines, context.trim.new_lines});
  }
  const int row = where_row(console) + kBannerHeight;
  if (row <= console.screen.pc_rows)
    go_to(console, 1, row);
}

}  // namespace

void run_cleanup(CleanupContext& context) {
  CleanupRecords& records = context.records;
  start_screen(records);
  take_log_path(records);
  take_the_board(context);
  open_log(context);
  const std::string start_size = check_the_log(context);
  begin_new_log(context);
  draw_working_banner(records);
  const TrimView view{records.console, records.progress_row, records.run_date};
  show_outcome(context, trim_log(context.trim, records.log_files, view, records.log_path),
               start_size);
}
