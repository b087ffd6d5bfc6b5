// One pass over the mail log. The pass finds the log's first dated line (the
// starting date), then reads line by line: every dated line moves the
// current date, the first dated line of today's month when the log began in
// another month stops the pass for the driver to turn the month (rollover,
// or a drive-space record) before it reads on, and
// every other line, the first dated line included, is examined as an area
// line of the pass's direction and tallied into the ConferenceTable.
//
// Reading: read_line ends the process with the DOS code of an I/O error, so
// an unreadable line ends the run through the exit handler; the host cannot
// skip it and go on as a DOS read could.
#include "status/log/scanner.h"

#include <memory>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "common/log_ranges.h"
#include "common/mail_log.h"
#include "common/progress.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/user_break.h"
#include "status/banner.h"
#include "status/log/conference_table.h"

namespace {

constexpr int64_t kRolloverSpace = 999'999;  // bytes: the rollover needs more than this

// What one pass works on, as scan_log was given it.
struct Pass {
  const ScanView& view;
  Direction direction;
  ConferenceTable& table;
  LogScanner& scanner;
};

void count_line(Pass& pass) {
  show_line_count(pass.view.console, kProgressColumn, pass.view.progress_row,
                  ++pass.scanner.lines_read);
}

ScanOutcome starting_date_not_found(std::string_view log_path, LineReader& log) {
  (void)close_reader(log);  // the run ends here: a failed close changes nothing
  const std::string path(log_path);
  ScanOutcome outcome;
  outcome.step = terminates("Error in " + path + ", starting date not found",
                            path + " has no starting date: no dated line before its last line");
  return outcome;
}

// Columns 10-14 of an import area line of today, turned into the 12-hour
// form of the run time: 13:07 gives 01:07p, 12:30 12:30p, 00:15 00:15a.
void set_last_import_time_field(LogScanner& scanner, std::string_view field) {
  std::string& time = scanner.last_import_time;
  time.assign(field);
  if (time.size() != 5)
    return;
  const int32_t hour = decimal_value(std::string_view(time).substr(0, 2));
  time += hour > 11 ? 'p' : 'a';
  if (hour > 12) {
    const int32_t twelve_hour = hour - 12;  // 1..87: two digits at most
    time[0] = static_cast<char>('0' + twelve_hour / 10);
    time[1] = static_cast<char>('0' + twelve_hour % 10);
  }
}

void set_last_import_time(LogScanner& scanner, std::string_view line) {
  set_last_import_time_field(scanner, line.size() > 9 ? line.substr(9, 5) : std::string_view());
}

// Adds an area line's count to its conference's month count. Returns the
// conference's index, or 0 when all 1501 slots hold other conferences.
size_t tally_month(ConferenceTable& table, const AreaLine& area) {
  const int slot = find_or_add_conference(table, area.name);
  if (slot == 0)
    return 0;
  const size_t at = slot_index(table, slot);
  table.month_count[at] = checked_add(table.month_count[at], area.count);
  return at;
}

// An area line of the pass's direction: the last import time, then the tally.
void examine_line(Pass& pass, std::string_view line) {
  LogScanner& scanner = pass.scanner;
  ConferenceTable& table = pass.table;
  const std::string_view today = pass.view.today;
  const bool import_pass = pass.direction == Direction::kImport;
  const AreaLine area = parse_area_line(pass.direction, line, scanner.text_column);
  if (area.name.empty())
    return;
  if (import_pass && same_text(line_date(line), today))
    set_last_import_time(scanner, line);

  const size_t at = tally_month(table, area);
  if (at == 0)
    return;
  if (same_text(scanner.current_date, today)) {
    table.today_count[at] = checked_add(table.today_count[at], area.count);
    if (import_pass)
      scanner.last_import_date = scanner.current_date;
  }
}

// Every line after the first dated line, until the end of the log or until
// the table is full after a line, or up to the turn of a month: then true,
// with the starting date of the month the turn closes in
// `closing_start_date`. At least one line follows the first dated line (the
// caller made sure), and it is read even when the table is full, unless
// `lines_read_at_once` read it (and perhaps all the others).
bool read_following_lines(Pass& pass, LineReader& log, bool lines_read_at_once,
                          std::string& closing_start_date) {
  LogScanner& scanner = pass.scanner;
  const std::string_view today_month = pass.view.today.substr(0, 2);
  std::string_view whole_line;
  bool must_read = !lines_read_at_once;
  while (must_read || (pass.table.highest_slot < kConferenceSlots && !at_end(log))) {
    must_read = false;
    count_line(pass);
    check_user_break();
    read_line(log, whole_line);
    const std::string_view line = line_buffer(whole_line);
    const bool dated = is_dated_line(line);
    if (dated && !same_text(scanner.current_date, line_date(line)))
      scanner.current_date.assign(line_date(line));
    const std::string_view month = line.substr(0, 2);
    if (dated && !same_text(month, std::string_view(scanner.log_start_date).substr(0, 2)) &&
        same_text(month, today_month)) {
      // The month the turn closes began with the log's old starting date.
      closing_start_date = std::move(scanner.log_start_date);
      scanner.log_start_date.assign(scanner.current_date);
      return true;
    }
    examine_line(pass, line);
  }
  return false;
}

// Reads the log at once (common/range_scan.h; the Import pass reads it for
// both passes, on one core as on many) from its first dated line on, and
// takes the pass to where reading line by line would have brought it: the
// counts of the pass's direction in the table, the lines counted, the
// current date, the last import of today, and the log read to the end of
// what was read at once. False, with nothing changed, when the pass reads
// the log line by line.
bool take_log_at_once(Pass& pass, LineReader& log) {
  LogScanner& scanner = pass.scanner;
  if (pass.direction == Direction::kImport) {
    scanner.at_once = BothDirections{};
    scanner.at_once.exact = false;
    if (scanner.most_threads == kReadLineByLine)
      return false;
    OneRead read = read_log_at_once(reader_descriptor(log), line_offset(log),
                                    {scanner.text_column, pass.view.today, scanner.log_start_date},
                                    scanner.most_threads);
    scanner.at_once = std::move(read.counts);
    scanner.at_once_end = read.end;
    if (!scanner.at_once.exact)
      return false;
  } else if (!scanner.at_once.exact) {
    return false;
  }
  const BothDirections& at_once = scanner.at_once;
  const size_t side = pass.direction == Direction::kImport ? 0 : 1;
  for (const ConferenceTally& tally : at_once.tallies[side]) {
    const size_t at = slot_index(pass.table, find_or_add_conference(pass.table, tally.name));
    pass.table.month_count[at] =
        checked_add(pass.table.month_count[at], static_cast<int32_t>(tally.month_count));
    pass.table.today_count[at] =
        checked_add(pass.table.today_count[at], static_cast<int32_t>(tally.today_count));
  }
  scanner.lines_read = static_cast<int32_t>(at_once.lines - 1);
  show_line_count(pass.view.console, kProgressColumn, pass.view.progress_row, scanner.lines_read);
  scanner.current_date = at_once.current_date;
  if (pass.direction == Direction::kImport) {
    if (at_once.import_of_today)
      scanner.last_import_date.assign(pass.view.today);
    if (at_once.has_import_time)
      set_last_import_time_field(scanner, at_once.import_time_field);
  }
  restart_reader_at(log, scanner.at_once_end);
  return true;
}

}  // namespace

bool month_turn_has_room(int64_t free_bytes) {
  return free_bytes > kRolloverSpace;
}

std::string month_turn_space_message(int log_drive, int64_t free_bytes) {
  return "Drive space of " + std::to_string(log_drive) + " = " + group_thousands(free_bytes) +
         ", log not archived";
}

namespace {

// One pass's count of the old month into `table`, as scan_log reads it: the
// first dated line and every line after it up to `end`, until the table is
// full after a line. Returns 0 or the DOS code of a failed read.
int count_old_month_pass(int log_fd, int64_t end, Direction direction, ConferenceTable& table,
                         MonthCount& month) {
  LineReader log;
  start_range_reader(log, log_fd, 0, kRangeReadSize);
  std::string_view line;
  int32_t lines_before = 0;
  // The pass that turned the month found a first dated line before the new
  // month's: a log without one has changed under the lock, or cannot be read.
  if (!find_starting_date(log, line, lines_before) || line_offset(log) >= end) {
    const Result<void> read = range_reader_result(log);
    return read.ok() ? kReadFault : read.failure.code;
  }
  month.start_date.assign(line_date(line));
  month.end_date = month.start_date;
  const int text_column = log_text_column(line);
  do {
    check_user_break();
    if (is_dated_line(line) && !same_text(month.end_date, line_date(line)))
      month.end_date.assign(line_date(line));
    const AreaLine area = parse_area_line(direction, line, text_column);
    if (!area.name.empty())
      tally_month(table, area);
  } while (table.highest_slot < kConferenceSlots && read_line(log, line) && line_offset(log) < end);
  return range_reader_result(log).failure.code;
}

}  // namespace

MonthCount count_old_month(int log_fd, int64_t end) {
  MonthCount month;
  // The Export pass counts with the names the Import pass left in the table.
  const auto table = std::make_unique<ConferenceTable>();
  empty_table(*table);
  for (const Direction direction : {Direction::kImport, Direction::kExport}) {
    clear_counts(*table);
    if (int error = count_old_month_pass(log_fd, end, direction, *table, month)) {
      month.error = error;
      return month;
    }
    const std::vector<ConferenceCounts> entries = table_counts(*table);
    month.totals[direction == Direction::kImport ? 0 : 1] = {static_cast<int32_t>(entries.size()),
                                                             month_sum(entries)};
  }
  return month;
}

std::string_view log_period_end(const LogScanner& scanner, std::string_view run_date) {
  return scanner.current_date.empty() ? run_date : std::string_view(scanner.current_date);
}

namespace {

// The rest of a pass from where it stands: the following lines up to the
// turn of a month, or to the end of the log, where the pass is over.
ScanOutcome read_on(Pass& pass, LineReader& log, bool lines_read_at_once) {
  ScanOutcome outcome;
  if (read_following_lines(pass, log, lines_read_at_once, outcome.closing_start_date)) {
    outcome.month_turned = true;
    return outcome;
  }
  Console& console = pass.view.console;
  go_to(console, kProgressColumn, pass.view.progress_row);
  console_write(console, "Whew! ");
  if (int error = close_reader(log).failure.code) {
    outcome.step = fails_with(error);
    return outcome;
  }
  pause_ms(console, kReadingPauseMs);
  return outcome;
}

}  // namespace

ScanOutcome scan_log(const ScanView& view, std::string_view log_path, Direction direction,
                     LineReader& log, ConferenceTable& table, LogScanner& scanner) {
  Pass pass{view, direction, table, scanner};
  set_colour(view.console, kYellow);

  // The starting date: the first dated line, which must not be the last
  // line. The pass only parses; the rollover copies lines from the file.
  std::string_view line;
  int32_t lines_before = 0;
  if (!find_starting_date(log, line, lines_before))
    return starting_date_not_found(log_path, log);

  scanner.log_start_date.assign(line_date(line));
  scanner.current_date.assign(scanner.log_start_date);
  scanner.text_column = log_text_column(line);
  scanner.lines_read = 0;

  // The first dated line is examined like every later line; lines_read
  // counts the lines after it.
  const bool read_at_once = take_log_at_once(pass, log);
  if (!read_at_once)
    examine_line(pass, line);
  return read_on(pass, log, read_at_once);
}

ScanOutcome scan_on(const ScanView& view, Direction direction, LineReader& log,
                    ConferenceTable& table, LogScanner& scanner) {
  Pass pass{view, direction, table, scanner};
  // The line of the turn was read: the next one is read only while the
  // table has room.
  return read_on(pass, log, true);
}

void start_month_afresh(Direction direction, ConferenceTable& table, LogScanner& scanner) {
  // The fresh log is read line by line, by both passes.
  scanner.at_once.exact = false;
  if (direction == Direction::kImport)
    empty_table(table);
  clear_counts(table);
  scanner.lines_read = 0;
}
