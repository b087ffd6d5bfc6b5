// One pass over the mail log. The pass finds the log's first dated line (the
// starting date), then reads line by line: every dated line moves the
// current date, the first dated line of today's month when the log began in
// another month turns the month (rollover, or a drive-space record), and
// every other line, the first dated line included, is examined as an area
// line of the pass's direction and tallied into the ConferenceTable.
//
// Reading: read_line ends the process with the DOS code of an I/O error, so
// an unreadable line ends the run through the exit handler; the host cannot
// skip it and go on as a DOS read could.
#include "status/log/scanner.h"

#include <string_view>

#include "common/console.h"
#include "common/dates.h"
#include "common/mail_log.h"
#include "common/progress.h"
#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/user_break.h"
#include "status/banner.h"
#include "status/error_records.h"
#include "status/log/conference_table.h"
#include "status/log/rollover.h"
#include "status/run_records.h"

namespace {

constexpr int64_t kRolloverSpace = 999'999;  // bytes: the rollover needs more than this

// What one pass works on, as scan_log was given it.
struct Pass {
  StatusRecords& records;
  const MonthTurn& turn;
  Direction direction;
  ConferenceTable& table;
  LogScanner& scanner;
};

void count_line(Pass& pass) {
  show_line_count(pass.records.console, kProgressColumn, pass.records.progress_row,
                  ++pass.scanner.lines_read);
}

[[noreturn]] void starting_date_not_found(Pass& pass, LineReader& log) {
  close_reader(log);  // the run ends here: a failed close changes nothing
  set_error_message(pass.records,
                    "Error in " + std::string(pass.turn.log_path) + ", starting date not found");
  terminate(pass.records);
}

// Columns 10-14 of an import area line of today, turned into the 12-hour
// form of the run time: 13:07 gives 01:07p, 12:30 12:30p, 00:15 00:15a.
void set_last_import_time(LogScanner& scanner, std::string_view line) {
  std::string& time = scanner.last_import_time;
  time.assign(line.size() > 9 ? line.substr(9, 5) : std::string_view());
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

// An area line of the pass's direction: the last import time, then the tally.
void examine_line(Pass& pass, std::string_view line) {
  LogScanner& scanner = pass.scanner;
  ConferenceTable& table = pass.table;
  const std::string& today = pass.records.clock.run_date;
  const bool import_pass = pass.direction == Direction::kImport;
  const AreaLine area = parse_area_line(pass.direction, line, scanner.text_column);
  if (area.name.empty())
    return;
  if (import_pass && same_text(line_date(line), today))
    set_last_import_time(scanner, line);

  const int slot = find_or_add_conference(table, area.name);
  if (slot == 0)
    return;  // all 1501 slots hold other conferences
  const size_t at = slot_index(table, slot);
  table.month_count[at] = checked_add(table.month_count[at], area.count);
  if (same_text(scanner.current_date, today)) {
    table.today_count[at] = checked_add(table.today_count[at], area.count);
    if (import_pass)
      scanner.last_import_date = scanner.current_date;
  }
}

// The first dated line of today's month in a log that began in another
// month. Rollover when the log's drive has room: the pass then reads the
// fresh log from its header line, and the month is counted afresh.
// Otherwise a drive-space record, and the pass reads on across the month
// boundary.
void turn_month(Pass& pass, LineReader& log) {
  const int64_t free_bytes = free_space_for(pass.turn.log_path);
  if (!month_turn_has_room(free_bytes)) {
    set_error_message(pass.records, month_turn_space_message(pass.turn.log_drive, free_bytes));
    write_error_record(pass.records);
    return;
  }
  rollover(pass.records, pass.turn, pass.direction, log, pass.scanner.lines_read);
  if (pass.direction == Direction::kImport)
    empty_table(pass.table);
  clear_counts(pass.table);
  pass.scanner.lines_read = 0;
}

// Every line after the first dated line, until the end of the log or until
// the table is full after a line. At least one line follows the first dated
// line (the caller made sure), and it is read even when the table is full.
void read_following_lines(Pass& pass, LineReader& log) {
  LogScanner& scanner = pass.scanner;
  const std::string_view today_month = std::string_view(pass.records.clock.run_date).substr(0, 2);
  std::string_view whole_line;
  do {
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
      scanner.log_start_date.assign(scanner.current_date);
      turn_month(pass, log);
    } else {
      examine_line(pass, line);
    }
  } while (pass.table.highest_slot < kConferenceSlots && !at_end(log));
}

}  // namespace

bool month_turn_has_room(int64_t free_bytes) {
  return free_bytes > kRolloverSpace;
}

std::string month_turn_space_message(int log_drive, int64_t free_bytes) {
  return "Drive space of " + std::to_string(log_drive) + " = " + group_thousands(free_bytes) +
         ", log not archived";
}

std::string_view log_period_end(const LogScanner& scanner, std::string_view run_date) {
  return scanner.current_date.empty() ? run_date : std::string_view(scanner.current_date);
}

void scan_log(StatusRecords& records, const MonthTurn& turn, Direction direction, LineReader& log,
              ConferenceTable& table, LogScanner& scanner) {
  Pass pass{records, turn, direction, table, scanner};
  Console& console = records.console;
  set_colour(console, kYellow);

  // The starting date: the first dated line, which must not be the last
  // line. The pass only parses; the rollover copies lines from the file.
  std::string_view line;
  int32_t lines_before = 0;
  if (!find_starting_date(log, line, lines_before))
    starting_date_not_found(pass, log);

  scanner.log_start_date.assign(line_date(line));
  scanner.current_date.assign(scanner.log_start_date);
  scanner.text_column = log_text_column(line);
  scanner.lines_read = 0;

  // The first dated line is examined like every later line; lines_read
  // counts the lines after it.
  examine_line(pass, line);
  read_following_lines(pass, log);

  go_to(console, kProgressColumn, records.progress_row);
  console_write(console, "Whew! ");
  if (int error = close_reader(log))
    end_process(error);
  pause_ms(console, kReadingPauseMs);
}
