#include "cleanup/driver.h"

#include <string>

#include "cleanup/banner.h"
#include "cleanup/board_lock.h"
#include "cleanup/error_records.h"
#include "cleanup/run_context.h"
#include "cleanup/size_report.h"
#include "cleanup/trim.h"
#include "common/console.h"
#include "common/dates.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace {

constexpr size_t kLogPathLength = 79;
constexpr std::string_view kTempLogName = "LOG.$$$";
constexpr int kOutcomeColumn = 3;
constexpr int kOnlyTodayColumn = 33;
// The usage screen's lines are centred on this column.
constexpr int kUsageCentre = 40;

void read_clock_hms(CleanupContext& context) {
  const LocalTime now = read_local_time();
  context.run_date = clock_texts(now).run_date;
  context.run_time_hms = time_text_hms(now);
}

// The outcome on the progress row, after the Import pass and, when the log
// was trimmed, after the Export pass and its size report.
void finish_run(CleanupContext& context) {
  Console& console = context.console;
  if (context.only_today) {
    go_to(console, kOnlyTodayColumn, context.progress_row);
    write_coloured(console, kLightRed, "Only Today's data in log");
  } else if (context.rollover_required) {
    go_to(console, kOutcomeColumn, context.progress_row);
    write_coloured(console, kLightRed, "Log Rollover required: ");
    write_coloured(console, kYellow, context.log_path);
    clear_to_eol(console);
  } else {
    clear_pass_counts(context);
    if (int error = open_for_reading(context.log, context.log_path))
      end_process(error);
    trim_export_pass(context);
    if (context.start_lines != 0 && !context.start_size_text.empty())
      context.end_size_text = log_file_size(context);
    go_to(console, kOutcomeColumn, context.progress_row);
    write_coloured(console, kWhite, "All finished working on ");
    write_coloured(console, kLightRed, context.log_path);
    clear_to_eol(console);
    if (context.end_lines > 0 && !context.start_size_text.empty()) {
      context.progress_row += kBannerHeight;
      report_size_change(
          console, context.progress_row,
          {context.start_size_text, context.end_size_text, context.start_lines, context.end_lines});
    }
  }
  // Five rows down, where that row is on the screen.
  const int row = where_row(console) + kBannerHeight;
  if (row <= console.screen.pc_rows)
    go_to(console, 1, row);
}

}  // namespace

std::string log_file_size(const CleanupContext& context) {
  const int64_t size = entry_size(context.log_path);
  return std::to_string(size < 0 ? 0 : size);
}

void cleanup_start_up(CleanupContext& context) {
  Console& console = context.console;
  // The clock first: a record of a break at once carries the run's time.
  read_clock_hms(context);
  console.saved_attribute = console.screen.attribute;
  detect_display(console);
  hide_cursor(console);
  context.progress_row = where_row(console);
  write_line_end(console);
  if (context.args.empty())
    show_cleanup_usage(context);
  context.log_path = upper_case(context.args.front()).substr(0, kLogPathLength);
  context.log_dir = std::string(split_dos_path(context.log_path).dir);

  if (open_for_reading(context.log, context.log_path) != 0)
    show_cleanup_usage(context);
  lock_board(context);
  remove_left_overs(context);
  context.start_size_text = log_file_size(context);
  // The free space is that of the file system holding the log (a path
  // without a drive letter names no drive of its own).
  const int64_t size = entry_size(context.log_path);
  if (free_space_for(context.log_path) < size) {
    set_cleanup_error_message(context, "No " + context.start_size_text +
                                           " free Hard drive space for " + context.log_path);
    cleanup_terminate(context);
  }
  if (size == 0) {
    set_cleanup_error_message(context, "Could Not get log file size");
    cleanup_terminate(context);
  }
  // The temporary log LOG.$$$ becomes the new log: it is made beside the
  // log now, and whether it may replace the log is asked when it does. A log
  // named LOG.$$$ is refused, not replaced by itself.
  if (begin_replacement(context.new_log, context.log_path, kTempLogName, TargetCheck::kAtCommit) !=
      0) {
    set_cleanup_error_message(context, "Could not open temporary log file");
    cleanup_terminate(context);
  }

  write_cleanup_working_line(console);
  draw_cleanup_banner(console, false);
  context.progress_row = where_row(console) - kBannerHeight;
  empty_cleanup_table(context);
  context.start_lines = 0;
  context.end_lines = 0;
  context.pass.current_date.clear();
  context.only_today = false;
  context.rollover_required = false;
}

void draw_cleanup_usage(Console& console, std::string_view log_path) {
  clear_screen(console);
  go_to(console, 21, 2);
  write_coloured(console, kLightCyan, "Pellidor (Norvix) Program Load Error");
  go_to(console, 17, 4);
  write_coloured(console, kLightRed, "Syntax: ");
  write_coloured(console, kWhite, "PELLIDOR ");
  write_coloured(console, kLightMagenta, "[path]");
  write_coloured(console, kWhite, "HALDO.LOG");
  int row = 6;
  if (!log_path.empty()) {
    const std::string_view label = "File not found or invalid: ";
    const int col = kUsageCentre - static_cast<int>(label.size() + log_path.size()) / 2;
    go_to(console, col < 1 ? 1 : col, row);
    write_coloured(console, kLightRed, label);
    write_coloured(console, kBlinkingLightRed, log_path);
    row = 8;
  }
  go_to(console, 18, row);
  write_coloured(console, kYellow, "Where HALDO.LOG is your valid Norvix log");
  go_to(console, 15, row + 2);
  console_write(console, "Where path is optional full path to HALDO.LOG if");
  go_to(console, 28, row + 3);
  console_write(console, "not in current directory");
  go_to(console, 15, row + 5);
  write_coloured(console, kYellow, "Errors written to ");
  write_coloured(console, kLightGreen, "PELLIDOR.ERR");
  writeln_coloured(console, kYellow, " in current directory");
  write_line_end(console);
  draw_cleanup_banner(console, true);
}

void show_cleanup_usage(CleanupContext& context) {
  draw_cleanup_usage(context.console, context.log_path);
  set_cleanup_error_message(context, "Command line error");
  context.progress_row = where_row(context.console);
  write_cleanup_error_record(context);
  end_process(kExitUsage);
}

void run_cleanup(CleanupContext& context) {
  cleanup_start_up(context);
  trim_import_pass(context);
  context.start_lines = context.pass.lines_read;
  finish_run(context);
}
