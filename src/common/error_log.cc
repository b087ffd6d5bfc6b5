// The record writers open, write and close the file within one call. Our
// file handles give their failures back as return values (files.h) or end
// the process with the failure's DOS code (text_file.h), so there is no
// pending I/O status to read and clear.
#include "common/error_log.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace {

// Opens the error file for appending, creating it when it does not exist.
// It is never emptied: whatever keeps it from being read (its permissions,
// a broken disk, no file descriptor left) leaves every earlier record where
// it is. An empty file first gets its separator line. Every failure ends the
// process with its DOS code.
void open_error_file(TextWriter& file, const ErrorLog& log, std::string_view separator) {
  if (int error = append_to_file(file, log.path))
    end_process(error);
  if (entry_size(log.path) == 0)
    write_line(file, separator);
}

}  // namespace

std::string error_message_text(std::string_view message) {
  return std::string(message.substr(0, kErrorMessageLength));
}

void append_record(const ErrorLog& log, const std::vector<std::string>& lines) {
  const std::string separator(log.rule_width, '*');
  TextWriter file;
  open_error_file(file, log, separator);
  for (const std::string& line : lines)
    write_line(file, line);
  write_line(file, separator);
  close_writer(file);
}

void add_termination_lines(std::vector<std::string>& lines, std::string_view date,
                           std::string_view time, int exit_code) {
  lines.push_back("Termination Error: " + std::string(date) + " - " + std::string(time));
  if (exit_code == kUserBreak) {
    lines.emplace_back("User Termination");
  } else {
    lines.push_back("Program Error: " + std::to_string(exit_code));
    lines.emplace_back("This information should be reported to author");
    lines.emplace_back("with as much detail as is possible...");
  }
}
