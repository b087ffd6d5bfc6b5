// An error file: the records a program appends for the operator to read
// later, since it runs unattended and asks nobody anything. The file only
// grows: it is opened for appending and never emptied. A record is a few
// lines ended by a separator line of asterisks, and an empty file first
// gets one separator line, so every record stands between two. Each program names its file and the
// width of its separator, and writes lines of its own. The record of an abnormal end (an unexpected
// failure or a user break) has the same form in both, after the program's
// own first lines, for example with a separator of 62 asterisks:
//
//   C:\MAIL\HALDO.LOG
//   Termination Error: 05-14-95 - 10:42p
//   Program Error: 101
//   This information should be reported to author
//   with as much detail as is possible...
//   **************************************************************
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The error message field holds 79 characters.
constexpr size_t kErrorMessageLength = 79;

// The first 79 characters of `message`.
std::string error_message_text(std::string_view message);

struct ErrorLog {
  std::string path;       // DOS path of the file
  size_t rule_width = 0;  // asterisks in the separator line
};

// An error file that could not be written. Its DOS code alone would lose
// why, so the run keeps the host's reason and names the file on standard
// error as it ends: "vantole: cannot write /usr/local/bin/VANTOLE.ERR:
// Permission denied".
struct UnwrittenFile {
  std::string dos_path;   // the ErrorLog's path
  std::string host_path;  // as opened; the DOS path when it names no host file
  int host_errno = 0;     // of the failed open, write or close
};

// Appends one record: `lines`, then the separator line. Each line is written
// as it is and ended by CR LF. A failure adds the file to `unwritten`, unless
// the same file is there already, and ends the process with its DOS code.
void append_record(const ErrorLog& log, const std::vector<std::string>& lines,
                   std::vector<UnwrittenFile>& unwritten);

// "<program>: cannot write <host path>: <the host's reason>".
std::string unwritten_file_line(std::string_view program, const UnwrittenFile& file);

// Writes the line of each unwritten file on standard error.
void report_unwritten_files(std::string_view program, const std::vector<UnwrittenFile>& files);

// Adds the lines of the record of an abnormal end: the heading with the
// run's start-up date and time, then "User Termination" for a user break, or
// the exit code and the request to report it.
void add_termination_lines(std::vector<std::string>& lines, std::string_view date,
                           std::string_view time, int exit_code);
