// What ending a clean-up run needs: where its record goes, what the record
// says (the command line, the log, the run's date and time, the message),
// the screen the end is shown on, and what must still be done as the
// process ends: the new log to remove, the replaced log to carry over from.
// Only the driver and main take it; the trim, the board lock, the summary
// check and the size report take only what they read and write.
#pragma once

#include <string>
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
