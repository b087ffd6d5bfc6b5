// The single-instance records of one status run. One RunContext lives for
// the whole run and is passed by reference to every module, so that each
// module also runs on its own in a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "status/bulletins/style.h"
#include "status/config.h"
#include "status/log/conference_table.h"
#include "status/log/scanner.h"

// Columns of the progress row: the scanner's counter and the notices from
// column 28, the pass label from column 35.
constexpr int kProgressColumn = 28;
constexpr int kPassLabelColumn = 35;

struct RunContext {
  std::vector<std::string> args;  // command-line arguments after the program name
  Console console;
  RunClock clock;  // run_date, run_weekday, run_time: read once at start-up
  StatusConfig config;
  ConferenceTable table;
  LogScanner scanner;
  BulletinStyle style;

  std::string direction;              // "Import" or "Export"
  std::string current_bulletin_path;  // the bulletin of the current pass
  int progress_row = 1;               // the row of the "Working" line
  int32_t saved_import_total = 0;     // today_total after the Import pass
  std::string error_message;          // at most 79 characters
};
