// One pass over the mail log for the current direction: fills the
// ConferenceTable, stops at the turn of a month for the driver to turn it,
// keeps the time of the last import of today and shows a running line
// counter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/mail_log.h"
#include "common/range_scan.h"
#include "platform/text_file.h"
#include "status/log/conference_table.h"
#include "status/step_outcome.h"

struct Console;

struct LogScanner {
  int text_column = 0;
  std::string log_start_date;    // date of the log's first dated line
  std::string current_date;      // date of the most recent dated line
  std::string last_import_date;  // set when an import of today is counted
  std::string last_import_time;  // HH:MM + "a"/"p" of the last import area line of today
  int32_t lines_read = 0;
  // The threads that may read the log at once: 0, as many as the process
  // has cores; kReadLineByLine, none: the passes read it line by line, as
  // they do wherever reading it at once is not exact.
  int most_threads = 0;
  // The log read at once by the Import pass, for both passes
  // (common/range_scan.h), up to at_once_end; not exact when the passes read it
  // line by line.
  BothDirections at_once;
  int64_t at_once_end = 0;
};

// Where a pass shows its line counter, and what day is today.
struct ScanView {
  Console& console;
  int progress_row;
  std::string_view today;  // the run date, MM-DD-YY
};

// How far a pass read the log.
struct [[nodiscard]] ScanOutcome {
  // The run terminates when the log has no starting date, or ends when it
  // cannot be closed.
  StepOutcome step;
  // The line read last is the first dated line of today's month in a log
  // that began in another month: the month turns there, before the pass
  // reads on (scan_on). The log stands at that line: line_offset gives
  // where it begins.
  bool month_turned = false;
  std::string closing_start_date;  // the starting date of the month the turn closes
};

// Reads the already opened log at `log_path`, counting the area lines of
// `direction` into `table`, up to the turn of a month or to its end, where
// it closes the log.
ScanOutcome scan_log(const ScanView& view, std::string_view log_path, Direction direction,
                     LineReader& log, ConferenceTable& table, LogScanner& scanner);

// After the turn of a month scan_log or scan_on stopped at: reads on in
// `log`, the fresh log after a rollover or the old one when it was not
// rolled over, as scan_log does.
ScanOutcome scan_on(const ScanView& view, Direction direction, LineReader& log,
                    ConferenceTable& table, LogScanner& scanner);

// After a rollover: the month is counted afresh from the fresh log, which
// both passes read line by line. The Import pass starts an empty table.
void start_month_afresh(Direction direction, ConferenceTable& table, LogScanner& scanner);

// A month as both passes count it: the period its lines run through, and
// per direction (Direction::kImport first) the conferences named and the
// sum of their counts, each as the pass's bulletin would show it.
struct MonthCount {
  std::string start_date;  // of the log's first dated line
  std::string end_date;    // of the last dated line counted
  struct Totals {
    int32_t conferences = 0;
    int32_t month_sum = 0;
  };
  std::array<Totals, 2> totals;
  int error = 0;  // the DOS code of a failed read; nothing else is set then
};

// Counts the old log at `log_fd` (read with pread(2), so a reader that
// shares the descriptor keeps its place) from its first dated line up to
// `end`, where the new month's first line begins, line by line with the
// passes' own rules: every line examined as an area line of each direction,
// a direction's counting ending when its table is full after a line. A
// count past 32 bits ends the process with 215, as in the passes.
[[nodiscard]] MonthCount count_old_month(int log_fd, int64_t end);

// The date the log period runs through: the last date the scanner read, or
// `run_date` when it read none.
std::string_view log_period_end(const LogScanner& scanner, std::string_view run_date);

// The disk-space guard at the turn of a month: the rollover needs more than
// 999,999 bytes free on the log's drive (-1, not measurable, is too little).
bool month_turn_has_room(int64_t free_bytes);

// The error message when it has not: "Drive space of " + drive + " = " +
// grouped free bytes + ", log not archived".
std::string month_turn_space_message(int log_drive, int64_t free_bytes);
