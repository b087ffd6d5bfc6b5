// The single-instance records of one status run. One RunContext lives for
// the whole run; the driver and the modules that may end the run (the
// configuration reader, the scanner, the error records) take it by
// reference, while the bulletin writers take only what they read and write.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "common/error_log.h"
#include "platform/replace_file.h"
#include "platform/run_lock.h"
#include "status/bulletins/style.h"
#include "status/config.h"
#include "status/log/conference_table.h"
#include "status/log/scanner.h"

struct RunContext {
  std::vector<std::string> args;  // command-line arguments after the program name
  Console console;
  RunClock clock;  // run_date, run_weekday, run_time: read once at start-up
  StatusConfig config;
  ConferenceTable table;
  LogScanner scanner;
  BulletinStyle style;        // the current pass's, set up at its start
  int progress_row = 1;       // the row of the "Working" line
  std::string error_message;  // at most 79 characters
  // The error files that could not be written, named on standard error as
  // the run ends.
  std::vector<UnwrittenFile> unwritten_error_files;
  // The log a rollover replaced, kept open to carry over what the tosser
  // still writes to it until the run ends.
  ReplacedFile replaced_log;
  RunLock lock;  // of the log's directory, held to the end of the run
};
