// What ending a clean-up run needs: where its record goes, what the record
// says (the command line, the log, the run's date and time, the message),
// the screen the end is shown on, and what must still be done as the
// process ends: the new log to remove, the replaced log to carry over from.
// Only the driver and main take it; the trim, the board lock, the summary
// check and the size report take only what they read and write.
//
// Then the records in PELLIDOR.ERR (the file's form is in
// common/error_log.h), the usage screen's end, the orderly termination and
// the exit handler. A record of a log without a dated line:
//
//   Error in C:\BBS\HALDO.LOG, starting date not found: 08-15-95 - 14:03:22
//   Command Line: PELLIDOR C:\BBS\HALDO.LOG
//   C:\BBS\HALDO.LOG was not altered in any way
//   **********************************************************************
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cleanup/trim.h"
#include "common/console.h"
#include "common/error_log.h"

// The error file: PELLIDOR.ERR in the current directory, its records
// separated by lines of 70 asterisks.
constexpr const char* kErrorFileName = "PELLIDOR.ERR";
constexpr size_t kErrorRuleWidth = 70;

struct CleanupRecords {
  ErrorLog error_file{kErrorFileName, kErrorRuleWidth};
  std::vector<std::string> args;  // command-line arguments after the options
  std::string log_path;           // the first argument, upper-cased, at most 79
  std::string run_date;           // MM-DD-YY, read once at start-up
  std::string run_time_hms;       // HH:MM:SS
  Console console;
  int progress_row = 1;       // the row of the Working line
  std::string error_message;  // at most 79 characters
  // Why the run ends, one reason per failure, given as an orderly end is
  // decided; written on standard error as the run ends
  // (common/end_reason.h).
  std::vector<std::string> end_reasons;
  // The error files that could not be written, named on standard error as
  // the run ends.
  std::vector<UnwrittenFile> unwritten_error_files;
  // The trim's new log and, once it has taken the log's place, the old
  // file, kept open to carry over what the tosser still writes to it.
  TrimFiles log_files;
};

// Reads the clock once: the run's date and time of every record.
void read_run_clock(CleanupRecords& records);

// Puts `message` into the error message field, cut to 79 characters.
void set_cleanup_error_message(CleanupRecords& records, std::string_view message);

// Appends one record for the error message field. Not fatal; a failure to
// write the record is.
void write_cleanup_error_record(CleanupRecords& records);

// The usage screen for the log named (none when log_path is empty), a
// record, exit code 1.
[[noreturn]] void show_cleanup_usage(CleanupRecords& records);

// Message and "Program Terminated!" on the progress row, the banner, the
// record, the mail log closed and the temporary log erased, exit code 1.
[[noreturn]] void cleanup_terminate(CleanupRecords& records, LineReader& log);

// Runs at every end of the process with its exit code: carries over what the
// tosser still wrote to a log that a trim replaced, removes the temporary
// log (the old log is whole), reports abnormal ends on the screen and in
// PELLIDOR.ERR, restores the screen, says on standard error why a run that
// failed ended (common/end_reason.h) and when PELLIDOR.ERR could not be
// written, and gives back the code to end with.
int cleanup_exit_handler(CleanupRecords& records, int exit_code);
