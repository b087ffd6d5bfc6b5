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
  // A run without an argument asked for the usage screen: that is no
  // failure. (A view of the field itself: "" against a string would make a
  // temporary string, freed before the view is read.)
  const std::string_view message =
      records.args.empty() ? std::string_view() : std::string_view(records.error_message);
  // A new log that did not take the old one's place is of no use: the old
  // log is whole, and a failure to remove it changes nothing of it.
  FileReplacement& new_log = records.log_files.new_log;
  return finish_run(records.console, records.log_files.replaced_log, exit_code,
                    {"pellidor",
                     cleanup_end_look(),
                     records.progress_row,
                     [&](int code) { write_exit_record(records, code); },
                     [&] { (void)discard_replacement(new_log); },
                     records.end_reasons,
                     message,
                     records.unwritten_error_files,
                     {}});
}
