// One pass over the mail log for the current direction: fills the
// ConferenceTable, notices the turn of a month, keeps the time of the last
// import of today and shows a running line counter.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_file.h"

struct RunContext;

struct LogScanner {
  int text_column = 0;
  std::string log_start_date;    // date of the log's first dated line
  std::string current_date;      // date of the most recent dated line
  std::string last_import_date;  // set when an import of today is counted
  std::string last_import_time;  // HH:MM + "a"/"p" of the last import area line of today
  int32_t lines_read = 0;
  int32_t current_slot = 0;
};

// Reads the already opened log to its end, counting into the table, and
// closes it. Terminates when the log has no starting date.
void scan_log(RunContext& context, LineReader& log);
