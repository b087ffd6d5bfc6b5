#include "cleanup/run_records.h"

#include <string>
#include <vector>

#include "cleanup/banner.h"
#include "cleanup/usage_screen.h"
#include "common/dates.h"
#include "common/end_reason.h"
#include "common/run_end.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/user_break.h"

void read_run_clock(CleanupRecords& records) {
  const LocalTime now = read_local_time();
  records.run_date = clock_texts(now).run_date;
  records.run_time_hms = time_text_hms(now);
}

namespace {

// How the clean-up program ends on the screen.
const EndLook& cleanup_end_look() {
  static const EndLook look{&cleanup_banner(), kLightGreen, "  ", kBlinkingLightRed, true};
  return look;
}

// The abnormal end's record. A failure of any open, write or close of it is
// ignored but for the white screen colour.
void write_exit_record(CleanupRecords& records, int exit_code) {
  ignoring_failures(records.console, [&] {
    std::vector<std::string> lines;
    add_termination_lines(lines, records.run_date, records.run_time_hms, exit_code);
    append_record(records.error_file, lines, records.unwritten_error_files);
  });
}

}  // namespace

void set_cleanup_error_message(CleanupRecords& records, std::string_view message) {
  records.error_message = error_message_text(message);
}

void write_cleanup_error_record(CleanupRecords& records) {
  std::vector<std::string> lines = {records.error_message + ": " + records.run_date + " - " +
                                    records.run_time_hms};
  if (records.args.empty()) {
    lines.emplace_back("No command line option entered");
    lines.emplace_back("Example: PELLIDOR [path]logfile.ext");
  } else {
    const std::string path =
        records.log_path.empty() ? upper_case(records.args.front()) : records.log_path;
    lines.push_back("Command Line: PELLIDOR " + path);
    if (file_opens(path)) {
      lines.push_back(path + " was not altered in any way");
    } else {
      lines.push_back("File not found: " + path);
      lines.emplace_back("Is this a valid [path]log file?");
    }
  }
  append_record(records.error_file, lines, records.unwritten_error_files);
}

void show_cleanup_usage(CleanupRecords& records) {
  draw_cleanup_usage(records.console, records.log_path);
  set_cleanup_error_message(records, "Command line error");
  // A failure to write the record is reported below the usage screen.
  records.progress_row = where_row(records.console);
  write_cleanup_error_record(records);
  end_process(kExitUsage);
}

void cleanup_terminate(CleanupRecords& records, LineReader& log) {
  Console& console = records.console;
  show_termination(console, cleanup_end_look(), records.progress_row, records.error_message);
  go_to(console, 1, where_row(console));
  (void)close_reader(log);  // the run ends here: a failed close changes nothing
  write_cleanup_error_record(records);
  erase_temp_log(console, records.log_files.new_log, kWhite);
  end_process(kExitUsage);
}

int cleanup_exit_handler(CleanupRecords& records, int exit_code) {
  Console& console = records.console;
  FileReplacement& new_log = records.log_files.new_log;
  ReplacedFile& replaced_log = records.log_files.replaced_log;
  stop_user_break_checking();
  // The call that failed last is the one that ended the run, until the
  // handler's own work (a carry, the screen) ends it with another code.
  RunEnd end = run_end_now(exit_code);
  // What the tosser still wrote to the log that a trim replaced; a run that
  // cannot carry it over has failed. A new log that did not take the old
  // one's place is of no use: the old log is whole, and a failure to remove
  // it changes nothing of it.
  if (int error = carry_over(replaced_log).failure.code; error != 0 && exit_code <= kExitUsage) {
    exit_code = error;
    end = run_end_now(error);
  }
  (void)discard_replacement(new_log);  // the old log is whole either way
  if (exit_code > kExitUsage) {
    ignoring_failures(console, [&] {
      show_abnormal_end(console, cleanup_end_look(), records.progress_row, exit_code);
    });
    write_exit_record(records, exit_code);
  }
  // The mail log is closed, a failure ignored, as the context goes.
  int final_code = restore_screen(console, exit_code);
  if (final_code != exit_code)
    end = run_end_now(final_code);
  // The last look at the replaced log, as late as the run can: a tosser that
  // keeps the old file open may write to it until now.
  if (int error = finish_carrying(replaced_log).failure.code;
      error != 0 && final_code <= kExitUsage) {
    final_code = error;
    end = run_end_now(error);
  }
  // A run that ends because its screen cannot be written is an unexpected
  // failure like any other: its record says so.
  if (final_code != exit_code)
    write_exit_record(records, final_code);
  // Below the restored screen: why the run ended, and that PELLIDOR.ERR
  // could not be written, and why. A run without an argument asked for the
  // usage screen: that is no failure.
  // (A view of the field itself: "" against a string would make a
  // temporary string, freed before the view is read.)
  const std::string_view message =
      records.args.empty() ? std::string_view() : std::string_view(records.error_message);
  report_end_reasons("pellidor", end_reason_lines(end, records.end_reasons, message,
                                                  records.unwritten_error_files));
  report_unwritten_files("pellidor", records.unwritten_error_files);
  return final_code;
}
