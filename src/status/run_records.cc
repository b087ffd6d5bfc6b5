#include "status/run_records.h"

#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "common/end_reason.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "status/banner.h"
#include "status/config.h"

namespace {

constexpr std::string_view kErrorFileName = "VANTOLE.ERR";
constexpr size_t kSeparatorWidth = 62;

}  // namespace

ErrorLog status_error_log(std::string_view dir) {
  return {std::string(dir) + std::string(kErrorFileName), kSeparatorWidth};
}

void set_error_message(StatusRecords& records, std::string_view message) {
  records.error_message = error_message_text(message);
}

void add_end_reason(StatusRecords& records, std::string reason) {
  records.end_reasons.push_back(std::move(reason));
}

void add_failed_call_reason(StatusRecords& records) {
  add_end_reason(records, failed_call_reason(last_failed_call(), records.program_dir));
}

namespace {

constexpr size_t kArgumentLength = 79;

std::string dated_heading(const StatusRecords& records, std::string_view label) {
  return std::string(label) + records.clock.run_date + " - " + records.clock.run_time;
}

}  // namespace

const EndLook& status_end_look() {
  static const EndLook look{&status_banner(), kYellow, "", kYellow, false};
  return look;
}

void write_error_record(StatusRecords& records) {
  const std::string& network = records.names.network_name;
  std::vector<std::string> lines = {
      dated_heading(records, "Error on: "),
      network.empty() ? std::string("Network Name Unknown!") : network,
      records.error_message,
  };
  if (records.args.empty()) {
    lines.emplace_back("No configuration file used, example: VANTOLE VANTOLE.CFG");
  } else {
    // The argument exactly as typed, upper-cased, relative to the current
    // directory: a name found only beside the executable reads as not found.
    // The test uses a handle of its own, so files held open elsewhere stay
    // where they are.
    std::string argument = upper_case(records.args.front());
    const bool opens = file_opens(argument);
    argument.resize(std::min(argument.size(), kArgumentLength));
    lines.push_back("Command Line: VANTOLE " + argument);
    if (opens) {
      lines.push_back("Vital! Check contents of " + argument + " for valid entries!");
    } else {
      lines.push_back("File not found: " + argument + "! Is this a valid configuration file?");
    }
  }
  append_record(status_error_log(records.program_dir), lines, records.unwritten_error_files);
}

void write_spaces_record(StatusRecords& records, std::string_view file_name) {
  append_record(status_error_log(records.program_dir),
                {dated_heading(records, "Error on: "), records.names.network_name,
                 records.error_message, "USE NO SPACES in IMPORT:/EXPORT: lines!",
                 "Vital! Check contents of " + std::string(file_name) + " for valid entries!"},
                records.unwritten_error_files);
}

void terminate(StatusRecords& records) {
  show_termination(records.console, status_end_look(), records.progress_row, records.error_message);
  // The mail log or bulletin that a caller holds open is closed by its owner
  // as the end of the process unwinds, ignoring a failed close.
  write_error_record(records);
  end_process(kExitUsage);
}

void show_usage_and_stop(StatusRecords& records) {
  draw_usage_screen(records.console);
  set_error_message(records, "Command line/configuration option error");
  write_error_record(records);
  end_process(kExitUsage);
}

namespace {

// The exit handler's record, in the current directory's VANTOLE.ERR. A
// failure of any open, write or close of it is ignored but for the white
// screen colour.
void write_exit_record(StatusRecords& records, int exit_code) {
  ignoring_failures(records.console, [&] {
    std::vector<std::string> lines = {records.names.log_path};
    add_termination_lines(lines, records.clock.run_date, records.clock.run_time, exit_code);
    if (exit_code != kUserBreak)
      lines.push_back("CFG: " + records.names.config_file_name + " Log: " + records.names.log_path);
    append_record(status_error_log(""), lines, records.unwritten_error_files);
  });
}

}  // namespace

int exit_handler(StatusRecords& records, int exit_code) {
  // A run without an argument asked for the usage screen: that is no
  // failure. (A view of the field itself: "" against a string would make a
  // temporary string, freed before the view is read.)
  const std::string_view message =
      records.args.empty() ? std::string_view() : std::string_view(records.error_message);
  return finish_run(
      records.console, records.replaced_log, exit_code,
      {"vantole", status_end_look(), where_row(records.console),
       [&](int code) { write_exit_record(records, code); }, nullptr, records.end_reasons, message,
       records.unwritten_error_files, records.program_dir});
}
