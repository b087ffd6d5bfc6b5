// The record writers open, write and close the file within one call, by
// one append of all the record's lines (platform/append_file.h). Its failure
// comes back as a value with the host's errno, so there is no pending I/O
// status to read and clear.
#include "common/error_log.h"

#include "platform/append_file.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/standard_error.h"

namespace {

void add_line(std::string& bytes, std::string_view line) {
  bytes.append(line);
  bytes.append("\r\n");
}

// Adds the file that could not be written to `unwritten`, once: the record
// of an abnormal end may go to the file that a record writer failed on,
// under another name ("VANTOLE.ERR" in the current directory).
void note_unwritten(std::vector<UnwrittenFile>& unwritten, const ErrorLog& log,
                    const std::string& host_path, const Failure& failure) {
  for (const UnwrittenFile& file : unwritten) {
    if (file.dos_path == log.path || same_file(file.dos_path, log.path))
      return;
  }
  unwritten.push_back({log.path, host_path.empty() ? log.path : host_path, failure.host_errno});
}

}  // namespace

std::string error_message_text(std::string_view message) {
  return std::string(message.substr(0, kErrorMessageLength));
}

// The file is opened for appending and created when it does not exist. It
// is never emptied: whatever keeps it from being read (its permissions, a
// broken disk, no file descriptor left) leaves every earlier record where it
// is. An empty file first gets its separator line.
void append_record(const ErrorLog& log, const std::vector<std::string>& lines,
                   std::vector<UnwrittenFile>& unwritten) {
  const std::string separator(log.rule_width, '*');
  std::string first;
  add_line(first, separator);
  std::string bytes;
  for (const std::string& line : lines)
    add_line(bytes, line);
  add_line(bytes, separator);
  std::string host_path;
  const Result<void> appended = append_to_end(log.path, first, bytes, host_path);
  if (!appended.ok()) {
    note_unwritten(unwritten, log, host_path, appended.failure);
    end_process(appended.failure.code);
  }
}

std::string unwritten_file_line(std::string_view program, const UnwrittenFile& file) {
  return std::string(program) + ": cannot write " + file.host_path + ": " +
         host_error_text(file.host_errno);
}

void report_unwritten_files(std::string_view program, const std::vector<UnwrittenFile>& files) {
  for (const UnwrittenFile& file : files)
    write_standard_error_line(unwritten_file_line(program, file));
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
