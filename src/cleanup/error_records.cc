#include "cleanup/error_records.h"

#include <string>
#include <vector>

#include "cleanup/banner.h"
#include "cleanup/run_context.h"
#include "common/console.h"
#include "common/dates.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/user_break.h"

namespace {

constexpr std::string_view kErrorFileName = "PELLIDOR.ERR";
constexpr size_t kSeparatorWidth = 70;

// The abnormal end's record. A failure of any open, write or close of it is
// ignored but for the white screen colour.
void write_exit_record(CleanupContext& context, int exit_code) {
  ignoring_failures(context.console, [&] {
    std::vector<std::string> lines;
    add_termination_lines(lines, context.run_date, context.run_time_hms, exit_code);
    append_record(cleanup_error_log(), lines, context.unwritten_error_files);
  });
}

}  // namespace

ErrorLog cleanup_error_log() {
  return {std::string(kErrorFileName), kSeparatorWidth};
}

const EndLook& cleanup_end_look() {
  static const EndLook look{&cleanup_banner(), kLightGreen, "  ", kBlinkingLightRed, true};
  return look;
}

void set_cleanup_error_message(CleanupContext& context, std::string_view message) {
  context.error_message = error_message_text(message);
}

void write_cleanup_error_record(CleanupContext& context) {
  std::vector<std::string> lines = {context.error_message + ": " + context.run_date + " - " +
                                    context.run_time_hms};
  if (context.args.empty()) {
    lines.emplace_back("No command line option entered");
    lines.emplace_back("Example: PELLIDOR [path]logfile.ext");
  } else {
    const std::string path =
        context.log_path.empty() ? upper_case(context.args.front()) : context.log_path;
    lines.push_back("Command Line: PELLIDOR " + path);
    if (file_opens(path)) {
      lines.push_back(path + " was not altered in any way");
    } else {
      lines.push_back("File not found: " + path);
      lines.emplace_back("Is this a valid [path]log file?");
    }
  }
  append_record(cleanup_error_log(), lines, context.unwritten_error_files);
}

void erase_temp_log(CleanupContext& context, int failure_colour) {
  if (!discard_replacement(context.new_log))
    set_colour(context.console, failure_colour);
}

void cleanup_terminate(CleanupContext& context) {
  Console& console = context.console;
  show_termination(console, cleanup_end_look(), context.progress_row, context.error_message);
  go_to(console, 1, where_row(console));
  close_reader(context.log);  // the run ends here: a failed close changes nothing
  write_cleanup_error_record(context);
  erase_temp_log(context, kWhite);
  end_process(kExitUsage);
}

int cleanup_exit_handler(CleanupContext& context, int exit_code) {
  Console& console = context.console;
  stop_user_break_checking();
  // What the tosser still wrote to the log that a trim replaced; a run that
  // cannot carry it over has failed. A new log that did not take the old
  // one's place is of no use: the old log is whole.
  if (int error = carry_over(context.replaced_log); error != 0 && exit_code <= kExitUsage)
    exit_code = error;
  discard_replacement(context.new_log);
  if (exit_code > kExitUsage) {
    ignoring_failures(console, [&] {
      show_abnormal_end(console, cleanup_end_look(), context.progress_row, exit_code);
      context.progress_row = where_row(console);
    });
    write_exit_record(context, exit_code);
  }
  // The mail log is closed, a failure ignored, as the context goes.
  int final_code = restore_screen(console, exit_code);
  // The last look at the replaced log, as late as the run can: a tosser that
  // keeps the old file open may write to it until now.
  if (int error = finish_carrying(context.replaced_log); error != 0 && final_code <= kExitUsage)
    final_code = error;
  // A run that ends because its screen cannot be written is an unexpected
  // failure like any other: its record says so.
  if (final_code != exit_code)
    write_exit_record(context, final_code);
  // Below the restored screen: PELLIDOR.ERR could not be written, and why.
  report_unwritten_files("pellidor", context.unwritten_error_files);
  return final_code;
}
