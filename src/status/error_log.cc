// The ErrorLog VANTOLE.ERR, orderly termination and the exit handler.
//
// The record writers open, write and close the file within one call. Our
// file handles give their failures back as return values (files.h) or end
// the process with the failure's DOS code (text_file.h), so there is no
// pending I/O status to read and clear: a close whose failure is to be
// ignored simply drops the returned code.
#include "status/error_log.h"

#include <string>

#include "common/console.h"
#include "common/dates.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/user_break.h"
#include "status/banner.h"
#include "status/run_context.h"

namespace {

constexpr std::string_view kSeparator =
    "**************************************************************";
constexpr std::string_view kErrorFileName = "VANTOLE.ERR";
constexpr size_t kArgumentLength = 79;

// Opens the ErrorLog at `path` for appending. A file that does not open for
// reading is first created holding one separator line, so a new file starts
// with a separator. Every failure but that first test ends the process with
// its DOS code.
void open_error_file(TextWriter& file, const std::string& path) {
  if (!file_opens(path)) {
    if (int error = create_file(file, path))
      end_process(error);
    write_line(file, kSeparator);
    close_writer(file);
  }
  if (int error = append_to_file(file, path))
    end_process(error);
}

void write_dated_heading(TextWriter& file, const RunContext& context, std::string_view label) {
  std::string line(label);
  line += context.clock.run_date;
  line += " - ";
  line += context.clock.run_time;
  write_line(file, line);
}

std::string error_file_path(const RunContext& context) {
  return context.config.program_dir + std::string(kErrorFileName);
}

// Runs one step of the exit handler; a failure inside it leaves white as the
// screen colour and nothing else.
template <typename Step>
void ignoring_failures(Console& console, Step step) {
  try {
    step();
  } catch (...) {
    try {
      set_colour(console, kWhite);
    } catch (...) {
    }
  }
}

void report_abnormal_end(RunContext& context, int exit_code) {
  Console& console = context.console;
  set_colour(console, kYellow);
  go_to(console, 1, where_row(console));
  clear_to_eol(console);
  console_write(console, "Abnormal Exit");
  write_line_end(console);
  set_colour(console, kLightRed);
  clear_to_eol(console);
  if (exit_code == kUserBreak) {
    console_write(console, "User Termination");
    write_line_end(console);
  } else {
    console_write(console, "Error: " + std::to_string(exit_code));
    write_line_end(console);
    set_colour(console, kYellow);
    clear_to_eol(console);
    console_write(console, "Please make note of this error and report it!");
    write_line_end(console);
  }
  draw_banner(console);
}

// The abnormal-end record, always in the current directory's VANTOLE.ERR.
void write_exit_record(const RunContext& context, int exit_code) {
  TextWriter file;
  open_error_file(file, std::string(kErrorFileName));
  write_line(file, context.config.log_path);
  write_dated_heading(file, context, "Termination Error: ");
  if (exit_code == kUserBreak) {
    write_line(file, "User Termination");
  } else {
    write_line(file, "Program Error: " + std::to_string(exit_code));
    write_line(file, "This information should be reported to author");
    write_line(file, "with as much detail as is possible...");
    write_line(file,
               "CFG: " + context.config.config_file_name + " Log: " + context.config.log_path);
  }
  write_line(file, kSeparator);
  close_writer(file);
}

}  // namespace

void set_error_message(RunContext& context, std::string_view message) {
  context.error_message.assign(message.substr(0, kErrorMessageLength));
}

void write_error_record(RunContext& context) {
  TextWriter file;
  open_error_file(file, error_file_path(context));
  write_dated_heading(file, context, "Error on: ");
  const std::string& network = context.config.network_name;
  write_line(file, network.empty() ? std::string_view("Network Name Unknown!") : network);
  write_line(file, context.error_message);
  if (context.args.empty()) {
    write_line(file, "No configuration file used, example: VANTOLE VANTOLE.CFG");
  } else {
    // The argument exactly as typed, upper-cased, relative to the current
    // directory: a name found only beside the executable reads as not found.
    // The test uses a handle of its own, so files held open elsewhere stay
    // where they are.
    std::string argument = upper_case(context.args.front());
    bool opens = file_opens(argument);
    argument.resize(std::min(argument.size(), kArgumentLength));
    write_line(file, "Command Line: VANTOLE " + argument);
    if (opens) {
      write_line(file, "Vital! Check contents of " + argument + " for valid entries!");
    } else {
      write_line(file, "File not found: " + argument + "! Is this a valid configuration file?");
    }
  }
  write_line(file, kSeparator);
  close_writer(file);
}

void write_spaces_record(RunContext& context, std::string_view file_name) {
  TextWriter file;
  open_error_file(file, error_file_path(context));
  write_dated_heading(file, context, "Error on: ");
  write_line(file, context.config.network_name);
  write_line(file, context.error_message);
  write_line(file, "USE NO SPACES in IMPORT:/EXPORT: lines!");
  write_line(file, "Vital! Check contents of " + std::string(file_name) + " for valid entries!");
  write_line(file, kSeparator);
  close_writer(file);
}

void terminate(RunContext& context) {
  Console& console = context.console;
  go_to(console, 1, context.progress_row);
  writeln_coloured(console, kYellow, "   " + context.error_message);
  writeln_coloured(console, kBlinkingLightRed,
                   "   Program Terminated!                                           ");
  draw_banner(console);
  // The mail log or bulletin that a caller holds open is closed by its owner
  // as the end of the process unwinds, ignoring a failed close.
  write_error_record(context);
  end_process(kExitUsage);
}

int exit_handler(RunContext& context, int exit_code) {
  Console& console = context.console;
  stop_user_break_checking();
  if (exit_code > kExitUsage) {
    ignoring_failures(console, [&] { report_abnormal_end(context, exit_code); });
    // The writer is closed inside the step; a failure of any open, write or
    // close there is ignored but for the white screen colour.
    ignoring_failures(console, [&] { write_exit_record(context, exit_code); });
  }
  // Files held open when the process ended were closed, failures ignored, by
  // their owners as the end unwound to main.
  ignoring_failures(console, [&] {
    set_colour(console, console.saved_attribute);
    set_text_attribute(console, console.saved_attribute);
    restore_cursor(console);
    write_line_end(console);
  });
  // Off a terminal the whole screen is written here. A failure to write it
  // (a full disk, a closed pipe) is how the run ends when it had not failed
  // already; an earlier failure's code stands.
  try {
    close_console(console);
  } catch (const ProcessEnd& end) {
    if (exit_code <= kExitUsage)
      exit_code = end.code;
  } catch (...) {
  }
  return exit_code;
}
