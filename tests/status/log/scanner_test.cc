#include "status/log/scanner.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/console.h"
#include "common/mail_log.h"
#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/user_break.h"
#include "status/log/conference_table.h"
#include "status/log/rollover.h"
#include "status/step_outcome.h"

#include "support/e2e.h"
#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The run date of most tests, month first. Lines under this date count into today as well as into
// the month.
constexpr const char* kToday = "02-03-94";

class ScannerTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_cwd = fs::current_path();
    dir = make_temp_dir("scanner");
    fs::current_path(dir);  // where a rollover puts the monthly totals file
    log_path = (dir / "HALDO.LOG").string();
    open_model_console(console, 25, 1, TerminalInfo{});
    turn.log_path = log_path;
    turn.log_drive = 0;
    empty_table(table);
    scanner.current_date.clear();
  }
  void TearDown() override {
    clear_user_break();
    fs::current_path(saved_cwd);
    fs::remove_all(dir);
  }

  void write_bytes(const std::string& bytes) {
    std::ofstream(log_path, std::ios::binary | std::ios::trunc) << bytes;
  }
  void write_log(const std::vector<std::string>& lines) { write_bytes(dos_lines(lines)); }

  // One pass as the driver runs it, the fixture taking the driver's part
  // where the scanner stops at a month's turn; gives back the exit code the
  // run ends with (0: it goes on), the end the pass reported in `ended`.
  int scan(Direction direction) {
    LineReader log;
    EXPECT_TRUE(open_reader(log, log_path).ok());
    const ScanView view{console, 1, run_date};
    ended = StepOutcome{};
    int code = run_to_end([&] {
      ScanOutcome scanned = scan_log(view, turn.log_path, direction, log, table, scanner);
      while (scanned.month_turned) {
        ++turns_met;
        turn_month(view, direction, log, scanned.closing_start_date);
        scanned = scan_on(view, direction, log, table, scanner);
      }
      ended = std::move(scanned.step);
    });
    if (code == 0 && ended.ending == RunEnding::kTerminate)
      code = kExitUsage;
    if (code == 0 && ended.ending == RunEnding::kFailure)
      code = ended.exit_code;
    if (code == 0) {
      EXPECT_FALSE(reader_is_open(log));  // closed by the pass
    }
    return code;
  }

  // The driver's step at a month's turn (status/driver.cc), its notes
  // kept in `notes`, one line each; a step that would end the run fails the
  // test.
  void turn_month(const ScanView& view, Direction direction, LineReader& log,
                  std::string_view closing) {
    const int64_t free_bytes = free_space_for(turn.log_path);
    if (!month_turn_has_room(free_bytes)) {
      notes += month_turn_space_message(turn.log_drive, free_bytes) + "\r\n";
      return;
    }
    Rollover rollover;
    note(begin_rollover(view, turn, log, scanner.lines_read, closing, rollover));
    note(archive_old_log(view, turn, rollover));
    bool totals_due = false;
    note(archive_bulletins(turn, rollover, totals_due));
    if (totals_due) {
      ++totals_added;
      closing_start_date = rollover.closing.start_date;
      closed_month = count_old_month(rollover.closing.log_fd, rollover.closing.end);
    }
    note(finish_rollover(view, turn, direction, rollover, log, scanner.lines_read, replaced_log));
    start_month_afresh(direction, table, scanner);
  }
  void note(const StepOutcome& outcome) {
    for (const std::string& text : outcome.notes)
      notes += text + "\r\n";
    EXPECT_TRUE(outcome.goes_on()) << outcome.message;
  }
  // Both passes, with the driver's clearing of the counts between them.
  void scan_both() {
    ASSERT_EQ(scan(Direction::kImport), 0);
    clear_counts(table);
    ASSERT_EQ(scan(Direction::kExport), 0);
  }

  int32_t month(const std::string& name) {
    int slot = find_conference(table, name);
    return slot == 0 ? -999 : table.month_count[static_cast<size_t>(slot)];
  }
  int32_t today(const std::string& name) {
    int slot = find_conference(table, name);
    return slot == 0 ? -999 : table.today_count[static_cast<size_t>(slot)];
  }

  fs::path dir;
  fs::path saved_cwd;
  std::string log_path;
  Console console;
  std::string run_date = kToday;
  MonthTurn turn;             // its paths are views of the test's strings
  ReplacedFile replaced_log;  // the old log after a rollover
  StepOutcome ended;          // the end a pass reported
  std::string notes;          // what the turns noted, one line each
  int turns_met = 0;
  int totals_added = 0;
  // What the turn handed over of the month it closed, and that month as
  // count_old_month reads it from the old log.
  std::string closing_start_date;
  MonthCount closed_month;
  std::unique_ptr<ConferenceTable> owned_table = std::make_unique<ConferenceTable>();
  ConferenceTable& table = *owned_table;
  LogScanner scanner;
};

TEST_F(ScannerTest, MonthAndTodayTotals) {
  write_log({
      "Mail tosser started",
      "02-01-94 08:00:00 Tossing mail",
      "02-01-94 08:00:01 Area GENERAL ... 12 messages",
      "02-01-94 08:00:02 Area GENERAL: 3 message(s)",
      "02-02-94 09:00:00 Area SYSOPS ... 4 messages",
      "",
      "02-03-94 13:07:55 Area GENERAL ... 5 messages",
      "02-03-94 13:07:56 Area Chat ... 1 message",
      "          continued: Area General ... 99 messages",
      "02-03-94 13:08:00 Area Chat: 2 messages",
  });
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(scanner.log_start_date, "02-01-94");
  EXPECT_EQ(scanner.current_date, kToday);
  EXPECT_EQ(scanner.text_column, 19);
  EXPECT_EQ(scanner.lines_read, 8);  // the lines after the first dated line
  ASSERT_EQ(table.highest_slot, 3);
  EXPECT_EQ(table.name[1], "GENERAL");
  EXPECT_EQ(table.name[2], "SYSOPS");
  EXPECT_EQ(table.name[3], "Chat");
  EXPECT_EQ(month("GENERAL"), 17);
  EXPECT_EQ(today("GENERAL"), 5);
  EXPECT_EQ(month("SYSOPS"), 4);
  EXPECT_EQ(today("SYSOPS"), 0);
  EXPECT_EQ(month("Chat"), 1);
  EXPECT_EQ(today("Chat"), 1);
  EXPECT_EQ(scanner.last_import_date, kToday);
  EXPECT_EQ(scanner.last_import_time, "01:07p");

  clear_counts(table);
  ASSERT_EQ(scan(Direction::kExport), 0);
  EXPECT_EQ(table.highest_slot, 3);
  EXPECT_EQ(month("GENERAL"), 3);
  EXPECT_EQ(today("GENERAL"), 0);
  EXPECT_EQ(month("Chat"), 2);
  EXPECT_EQ(today("Chat"), 2);
  EXPECT_EQ(month("SYSOPS"), 0);
  EXPECT_EQ(scanner.last_import_time, "01:07p");  // export lines never change it
  EXPECT_EQ(notes, "");
}

TEST_F(ScannerTest, TheFirstDatedLineIsCounted) {
  write_log({
      "02-03-94 10:15:00 Area GENERAL ... 7 messages",
      "02-03-94 10:16:00 Scanning",
  });
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(month("GENERAL"), 7);
  EXPECT_EQ(today("GENERAL"), 7);
  EXPECT_EQ(scanner.last_import_time, "10:15a");
  EXPECT_EQ(scanner.last_import_date, kToday);
  EXPECT_EQ(scanner.lines_read, 1);

  write_log({
      "02-03-94 10:15:00 Area GENERAL: 4 messages",
      "02-03-94 10:16:00 Scanning",
  });
  clear_counts(table);
  // Another log: the Export pass reads it, not the Import pass's read of
  // the first one.
  scanner = LogScanner{};
  ASSERT_EQ(scan(Direction::kExport), 0);
  EXPECT_EQ(month("GENERAL"), 4);
  EXPECT_EQ(today("GENERAL"), 4);
}

TEST_F(ScannerTest, LastImportTimeOnTheTwelveHourClock) {
  // Hours above 12 lose 12, so 13:07 becomes 01:07p and 23:59 becomes 11:59p. Hour 12 stays 12
  // with a p, and midnight stays 00 with an a instead of becoming 12.
  struct Case {
    std::string time;
    std::string shown;
  } cases[] = {
      {"13:07:55", "01:07p"}, {"12:30:00", "12:30p"}, {"09:05:00", "09:05a"},
      {"00:15:00", "00:15a"}, {"23:59:59", "11:59p"}, {"11:00:00", "11:00a"},
      {"xx:10:00", "xx:10a"},  // an hour that is no number counts as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    write_log({"02-03-94 08:00:00 Start", "02-03-94 " + c.time + " Area GENERAL ... 1 message"});
    // Cleared for each case, so a time left over from the case before cannot satisfy the check.
    scanner.last_import_time.clear();
    ASSERT_EQ(scan(Direction::kImport), 0);
    EXPECT_EQ(scanner.last_import_time, c.shown);
  }
}

TEST_F(ScannerTest, LastImportTimeComesOnlyFromImportAreaLinesDatedToday) {
  write_log({
      "02-02-94 08:00:00 Start",
      "02-02-94 09:00:00 Area OLD ... 1 message",
      "02-03-94 10:00:00 Area GENERAL ... 2 messages",
      "02-03-94 14:00:00 Area NOSEPARATOR 7 messages",  // "Area" but no " ... "
      "02-03-94 15:00:00 Area GENERAL: 3 messages",     // an export line
      "02-03/94 16:00:00 Area LATE ... 2 messages",     // dated today only by the line before
      "02-03-94 17:00:00 Done",
  });
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(scanner.last_import_time, "10:00a");
  EXPECT_EQ(find_conference(table, "NOSEPARATOR"), 0);
  // The slash keeps "02-03/94" from being read as a date, so the current date remains that of the
  // line before. That is enough for the today count, but the import time needs the date on the
  // line itself and stays at 10:00a.
  EXPECT_EQ(today("LATE"), 2);  // counted into today all the same
  EXPECT_EQ(scanner.last_import_date, kToday);

  // Nothing imported today: neither field is touched.
  write_log({"02-02-94 08:00:00 Start", "02-02-94 09:00:00 Area OLD ... 1 message",
             "02-03-94 14:00:00 Area NOSEPARATOR 7 messages"});
  // Marker values that no log line could produce; finding them again proves that the pass did not
  // write the fields.
  scanner.last_import_time = "before";
  scanner.last_import_date = "before";
  empty_table(table);
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(scanner.last_import_time, "before");
  EXPECT_EQ(scanner.last_import_date, "before");

  clear_counts(table);
  write_log({"02-03-94 08:00:00 Start", "02-03-94 15:00:00 Area GENERAL: 3 messages"});
  ASSERT_EQ(scan(Direction::kExport), 0);
  EXPECT_EQ(scanner.last_import_time, "before");
  EXPECT_EQ(scanner.last_import_date, "before");
}

TEST_F(ScannerTest, ExportPassReusesImportSlotsAndAppendsItsOwn) {
  write_log({
      "02-03-94 08:00:00 Start",
      "02-03-94 08:00:01 Area ONLYEXPORT: 6 messages",
      "02-03-94 08:00:02 Area GENERAL ... 1 message",
      "02-03-94 08:00:03 Area SYSOPS ... 2 messages",
      "02-03-94 08:00:04 Area SYSOPS: 3 messages",
      "02-03-94 08:00:05 Area GENERAL: 4 messages",
  });
  // ONLYEXPORT comes first in the log but has no import line, so Import gives slots 1 and 2 to
  // GENERAL and SYSOPS, and Export then appends ONLYEXPORT as slot 3.
  scan_both();
  ASSERT_EQ(table.highest_slot, 3);
  EXPECT_EQ(table.name[1], "GENERAL");
  EXPECT_EQ(table.name[2], "SYSOPS");
  EXPECT_EQ(table.name[3], "ONLYEXPORT");
  EXPECT_EQ(month("ONLYEXPORT"), 6);
  EXPECT_EQ(month("SYSOPS"), 3);
  EXPECT_EQ(month("GENERAL"), 4);
}

TEST_F(ScannerTest, MonthTurnWithTooLittleSpaceIsRecordedInBothPasses) {
  // An unmapped drive cannot be measured: -1 bytes free, too little.
  ::unsetenv("DOS_DRIVE_Q");
  ASSERT_EQ(free_space_for("Q:\\MAIL\\HALDO.LOG"), -1);
  turn.log_path = "Q:\\MAIL\\HALDO.LOG";
  turn.log_drive = 17;
  run_date = "02-01-94";
  write_log({
      "01-28-94 10:00:00 Start",
      "01-28-94 10:00:01 Area GENERAL ... 5 messages",
      "02-01-94 00:01:00 Area GENERAL ... 2 messages",  // the turn: not examined
      "02-01-94 00:02:00 Area GENERAL ... 3 messages",
      "02-01-94 00:03:00 Area GENERAL: 4 messages",
  });
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(scanner.log_start_date, "02-01-94");
  EXPECT_EQ(month("GENERAL"), 8);  // the month totals run on across the boundary
  EXPECT_EQ(today("GENERAL"), 3);
  const std::string message = "Drive space of 17 = -1, log not archived";
  EXPECT_EQ(turns_met, 1);
  std::string written = notes;
  EXPECT_NE(written.find(message + "\r\n"), std::string::npos) << written;

  clear_counts(table);
  ASSERT_EQ(scan(Direction::kExport), 0);
  EXPECT_EQ(month("GENERAL"), 4);
  written = notes;
  size_t first = written.find(message);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(written.find(message, first + 1), std::string::npos);  // once per pass
  EXPECT_EQ(totals_added, 0);
}

TEST_F(ScannerTest, LogPeriodEndsAtTheLastDateReadOrToday) {
  // No pass is needed here: current_date holds the last date read, and an empty one means that no
  // date was read, in which case today closes the period.
  scanner.current_date = "02-02-94";
  EXPECT_EQ(log_period_end(scanner, kToday), "02-02-94");
  scanner.current_date.clear();
  EXPECT_EQ(log_period_end(scanner, kToday), kToday);
}

// The turn needs at least 1,000,000 bytes free, and 999,999 is already too little. The -1 of a
// drive that cannot be measured falls under the same rule. The message groups the number in
// threes.
TEST_F(ScannerTest, DiskSpaceGuard) {
  EXPECT_FALSE(month_turn_has_room(-1));
  EXPECT_FALSE(month_turn_has_room(0));
  EXPECT_FALSE(month_turn_has_room(500000));
  EXPECT_FALSE(month_turn_has_room(999999));
  EXPECT_TRUE(month_turn_has_room(1000000));
  EXPECT_EQ(month_turn_space_message(3, 500000), "Drive space of 3 = 500,000, log not archived");
  EXPECT_EQ(month_turn_space_message(0, 999999), "Drive space of 0 = 999,999, log not archived");
}

// With room on the log's drive the month turns: the pass goes on in the
// fresh log from its header line, so the month's first line is counted when
// it is read there, and January's names and counts are gone.
TEST_F(ScannerTest, MonthTurnWithRoomStartsTheMonthAfresh) {
  if (!month_turn_has_room(free_space_for(log_path)))
    GTEST_SKIP() << "temporary directory full";
  ::unsetenv("COMSPEC");
  run_date = "02-01-94";
  const std::string log_dir = dir.string() + "/";
  turn.log_dir = log_dir;
  std::string bulletin_paths[3];
  const char* bulletin_names[] = {"BLT1", "BLT2", "BLT3"};
  for (size_t i = 0; i < 3; ++i) {
    std::ofstream(dir / bulletin_names[i], std::ios::binary) << "totals\r\nlast\r\n";
    bulletin_paths[i] = (dir / bulletin_names[i]).string();
    turn.bulletin_paths[i] = bulletin_paths[i];
  }
  const std::vector<std::string> lines = {
      "01-28-94 10:00:00 Start",
      "01-28-94 10:00:01 Area OLD ... 5 messages",
      "01-31-94 10:00:01 Area GENERAL ... 5 messages",
      "02-01-94 00:01:00 Area FIRST ... 2 messages",  // the month's first line counts
      "02-01-94 00:02:00 Area NEW ... 3 messages",
      "02-01-94 00:03:00 Area GENERAL ... 1 message",
      "02-01-94 00:04:00 Area OLD: 9 messages",
  };
  write_log(lines);
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(scanner.log_start_date, "02-01-94");
  ASSERT_EQ(table.highest_slot, 3);  // the names of January are gone
  EXPECT_EQ(table.name[1], "FIRST");
  EXPECT_EQ(table.name[2], "NEW");
  EXPECT_EQ(table.name[3], "GENERAL");
  EXPECT_EQ(today("FIRST"), 2);
  EXPECT_EQ(month("GENERAL"), 1);
  EXPECT_EQ(today("NEW"), 3);
  EXPECT_EQ(scanner.lines_read, 7);  // the fresh log: the header block and four lines
  EXPECT_EQ(notes, "");
  EXPECT_EQ(totals_added, 1);
  std::ifstream in(log_path, std::ios::binary);
  const std::string fresh{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(fresh, dos_lines({std::string(kLogHeaderLine), "", std::string(kLogRuleLine), lines[3],
                              lines[4], lines[5], lines[6]}));

  // The Export pass reads the fresh log: no second turn.
  clear_counts(table);
  ASSERT_EQ(scan(Direction::kExport), 0);
  EXPECT_EQ(table.highest_slot, 4);
  EXPECT_EQ(month("OLD"), 9);
  EXPECT_EQ(scanner.log_start_date, "02-01-94");
  EXPECT_EQ(totals_added, 1);
}

// The month a turn closes, counted again from the old log, is what the two
// passes of a run on its last day counted: the Import pass's conferences and
// total, and the Export pass's, whose table keeps the Import pass's names.
// Nothing of the new month counts.
TEST_F(ScannerTest, TheClosedMonthCountsAsItsPassesDid) {
  std::string bulletin_paths[3];
  for (size_t i = 0; i < 3; ++i) {
    bulletin_paths[i] = (dir / ("BLT" + std::to_string(i + 1))).string();
    turn.bulletin_paths[i] = bulletin_paths[i];
  }
  const std::vector<std::string> old_month = {
      "Mail tosser started",
      "01-02-94 10:00:00 Tossing mail",
      "01-02-94 10:00:01 Area GENERAL ... 3 messages",
      "01-02-94 10:00:02 Area GENERAL: 2 message(s)",
      "01-15-94 10:00:01 Area Ham Radio ... 4 messages",
      "01-15-94 10:00:02 Area Other: 5 message(s)",
      "01-15-94 10:00:03 Area Other: 1 message(s)",
  };
  std::vector<std::string> lines = old_month;
  lines.insert(lines.end(), {"02-01-94 00:01:00 Area GENERAL ... 70 messages",
                             "02-01-94 00:01:01 Area New: 80 message(s)"});
  // The passes of the last run of the old month, on its log of then.
  write_log(old_month);
  run_date = "01-31-94";
  ASSERT_EQ(scan(Direction::kImport), 0);
  const std::vector<ConferenceCounts> imported = table_counts(table);
  const int32_t import_conferences = static_cast<int32_t>(imported.size());
  const int32_t import_sum = month_sum(imported);
  clear_counts(table);
  ASSERT_EQ(scan(Direction::kExport), 0);
  const std::vector<ConferenceCounts> exported = table_counts(table);
  EXPECT_EQ(totals_added, 0);

  // The first run of the new month turns it.
  write_log(lines);
  empty_table(table);
  run_date = kToday;
  ASSERT_EQ(scan(Direction::kImport), 0);
  ASSERT_EQ(totals_added, 1);
  EXPECT_EQ(closing_start_date, "01-02-94");
  ASSERT_EQ(closed_month.error, 0);
  EXPECT_EQ(closed_month.start_date, "01-02-94");
  EXPECT_EQ(closed_month.end_date, "01-15-94");
  EXPECT_EQ(closed_month.totals[0].conferences, import_conferences);
  EXPECT_EQ(closed_month.totals[0].month_sum, import_sum);
  EXPECT_EQ(closed_month.totals[0].month_sum, 7);
  EXPECT_EQ(closed_month.totals[1].conferences, static_cast<int32_t>(exported.size()));
  EXPECT_EQ(closed_month.totals[1].conferences, 3);  // GENERAL and Ham Radio, then Other
  EXPECT_EQ(closed_month.totals[1].month_sum, month_sum(exported));
  EXPECT_EQ(closed_month.totals[1].month_sum, 8);
}

// The scanner stops at the first dated line of today's month in a log that
// began in another month and leaves the turn to its caller: that line is
// read and not counted, the log stays open at it (where the rollover copies
// from), and the month the turn closes is named. scan_on then reads on.
TEST_F(ScannerTest, StopsAtTheMonthTurnAndReadsOnAfterIt) {
  run_date = "02-01-94";
  const std::vector<std::string> lines = {
      "01-28-94 10:00:00 Start",
      "01-28-94 10:00:01 Area GENERAL ... 5 messages",
      "02-01-94 00:01:00 Area GENERAL ... 2 messages",  // the turn
      "02-01-94 00:02:00 Area GENERAL ... 3 messages",
  };
  write_log(lines);
  LineReader log;
  ASSERT_TRUE(open_reader(log, log_path).ok());
  const ScanView view{console, 1, run_date};
  ScanOutcome scanned = scan_log(view, log_path, Direction::kImport, log, table, scanner);
  ASSERT_TRUE(scanned.step.goes_on());
  EXPECT_TRUE(scanned.month_turned);
  EXPECT_EQ(scanned.closing_start_date, "01-28-94");
  EXPECT_EQ(scanner.log_start_date, "02-01-94");
  EXPECT_EQ(month("GENERAL"), 5);
  ASSERT_TRUE(reader_is_open(log));
  EXPECT_EQ(line_offset(log), static_cast<int64_t>(dos_lines({lines[0], lines[1]}).size()));
  EXPECT_EQ(notes, "");  // nothing recorded, nothing rolled over
  scanned = scan_on(view, Direction::kImport, log, table, scanner);
  ASSERT_TRUE(scanned.step.goes_on());
  EXPECT_FALSE(scanned.month_turned);
  EXPECT_EQ(month("GENERAL"), 8);
  EXPECT_FALSE(reader_is_open(log));  // the pass is over
}

TEST_F(ScannerTest, OnlyTheMonthDecidesATurn) {
  struct Case {
    std::string start;
    std::string later;
    std::string run_date;
    bool turns;
  } cases[] = {
      {"03-10-93", "03-11-93", "03-02-94", false},  // the year is never compared
      {"01-10-94", "02-11-94", "03-02-94", false},  // a month that is not today's
      {"01-10-94", "03-01-94", "03-02-94", true},
      {"12-30-93", "01-01-94", "01-01-94", true},
  };
  ::unsetenv("DOS_DRIVE_Q");
  turn.log_path = "Q:\\HALDO.LOG";  // so a turn leaves a record
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " " + c.later);
    notes.clear();
    empty_table(table);
    run_date = c.run_date;
    write_log({c.start + " 10:00:00 Start", c.later + " 10:00:00 Area A ... 1 message",
               c.later + " 11:00:00 Area A ... 2 messages"});
    ASSERT_EQ(scan(Direction::kImport), 0);
    EXPECT_EQ(notes.empty(), !c.turns);
    EXPECT_EQ(scanner.log_start_date, c.turns ? c.later : c.start);
    EXPECT_EQ(month("A"), c.turns ? 2 : 3);
  }
}

TEST_F(ScannerTest, LineEndsAndOddBytes) {
  const std::string crlf =
      "02-03-94 08:00:00 Start\r\n02-03-94 08:00:01 Area A ... 2 messages\r\n"
      "02-03-94 08:00:02 Area B ... 3 messages\r\n";
  write_bytes(crlf);
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(month("A"), 2);
  EXPECT_EQ(month("B"), 3);

  empty_table(table);
  write_bytes(
      "02-03-94 08:00:00 Start\n02-03-94 08:00:01 Area A ... 2 messages\n"
      "02-03-94 08:00:02 Area B ... 3 messages");  // LF only, no end on the last line
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(month("A"), 2);
  EXPECT_EQ(month("B"), 3);
  // The last line has no line end and is still read and counted.
  EXPECT_EQ(scanner.lines_read, 2);

  empty_table(table);
  write_bytes(
      "02-03-94 08:00:00 Start\r\n02-03-94 08:00:01 Area A ... 2 messages\r\n\x1a"
      "02-03-94 08:00:02 Area B ... 3 messages\r\n");  // Ctrl-Z ends the log
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(month("A"), 2);
  EXPECT_EQ(find_conference(table, "B"), 0);

  empty_table(table);
  // The s suffix applies to the whole joined literal and keeps the zero bytes in it; a plain C
  // string would end at the first one.
  write_bytes(
      "02-03-94 08:00:00 Start\r\n"
      "\xff\xfe\x00\x01\x02 Area \x00\xc4\xc4\r\n"s
      "\x80\x81-\x82\x83-\x84\x85 Area X ... 9 messages\r\n"  // dated by its dashes, no area line
      "                  Area \x00\x01 ... 4 messages\r\n"s
      "02-03-94 08:00:02 Area B ... 3 messages\r\n");
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(table.highest_slot, 2);
  // This line has no date, but its "Area" stands in column 19, so it counts, and its name of two
  // control bytes is kept as it is. The line for X has its "Area" in column 10 and is not an area
  // line.
  EXPECT_EQ(month("\x00\x01"s), 4);
  EXPECT_EQ(month("B"), 3);
  // The dashes in the line for X were enough to make its odd bytes the current date; the last line
  // sets a real date again.
  EXPECT_EQ(scanner.current_date, kToday);
  EXPECT_EQ(scanner.lines_read, 4);
}

TEST_F(ScannerTest, TheParsersSeeTheFirst200Characters) {
  const std::string padding(200, ' ');
  // The text before the padding is 33 characters long, so 200 blanks push " messages" out of
  // reach. In the N line the name alone runs to column 203, which leaves its separator unseen.
  write_log({
      "02-03-94 08:00:00 Start",
      "02-03-94 08:00:01 Area LONG ... 5" + padding + " messages",
      "02-03-94 08:00:02 Area " + std::string(180, 'N') + " ... 5 messages",
      // Longer than the read buffer: only its start is kept, then reading
      // goes on with the next line.
      "02-03-94 08:00:02 Area HUGE ... 7 messages" + std::string(3 << 20, 'x'),
      "02-03-94 08:00:03 Area SHORT ... 6 messages",
  });
  ASSERT_EQ(scan(Direction::kImport), 0);
  // The separator lies within reach, so LONG gets a slot, but without " message" after it the 5
  // does not count.
  EXPECT_EQ(month("LONG"), 0);  // " message" lies beyond column 200
  EXPECT_EQ(month("HUGE"), 7);
  EXPECT_EQ(month("SHORT"), 6);
  EXPECT_EQ(table.highest_slot, 3);  // the separator of the N line lies beyond column 200
  // The line of more than 3 MB is read as one line, and its tail does not show up as further
  // lines.
  EXPECT_EQ(scanner.lines_read, 4);
}

TEST_F(ScannerTest, CountsThatAreNoNumbers) {
  write_log({
      "02-03-94 08:00:00 Start",
      "02-03-94 08:00:01 Area A ... lots messages",
      "02-03-94 08:00:02 Area A ... 1,234 messages",
      "02-03-94 08:00:03 Area B ... 5",
      "02-03-94 08:00:04 Area B ... -2 messages",
  });
  ASSERT_EQ(scan(Direction::kImport), 0);
  ASSERT_EQ(table.highest_slot, 2);  // both still recognised
  // A count must be a number as a whole: "1,234" gives 0, not 1. For B the 5 without " message"
  // also gives 0, while -2 is a number and is added with its sign.
  EXPECT_EQ(month("A"), 0);
  EXPECT_EQ(month("B"), -2);
  EXPECT_EQ(today("B"), -2);
}

TEST_F(ScannerTest, NoStartingDateTerminates) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty log", ""},
      {"no dated line", "Mail tosser started\r\nArea X ... 1 message\r\n\r\n"},
      {"first dated line is the last", "junk\r\n02-03-94 10:00:00 Area X ... 1 message\r\n"},
      {"... without a line end", "02-03-94 10:00:00 Area X ... 1 message"},
      {"... before a Ctrl-Z",
       "02-03-94 10:00:00 Start\r\n\x1a"
       "02-03-94 10:00:01 x\r\n"},
      // A CR alone ends no line: the whole log is its first dated line.
      {"CR line ends", "02-03-94 10:00:00 Start\r02-03-94 10:00:01 Area X ... 1 message\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notes.clear();
    write_bytes(c.bytes);
    EXPECT_EQ(scan(Direction::kImport), kExitUsage);
    EXPECT_EQ(ended.ending, RunEnding::kTerminate);
    EXPECT_EQ(ended.message, "Error in " + log_path + ", starting date not found");
    EXPECT_EQ(ended.reason, log_path + " has no starting date: no dated line before its last line");
    EXPECT_EQ(table.highest_slot, 0);
  }
}

TEST_F(ScannerTest, TableFullEndsThePass) {
  // Each of these lines brings a new name, one more than kConferenceSlots, so the table is full
  // before the list ends. The C1 line after them would raise its count from 1 to 6 if it were
  // still read.
  std::vector<std::string> lines = {"02-03-94 08:00:00 Start"};
  for (int k = 1; k <= kConferenceSlots + 1; ++k) {
    lines.push_back("02-03-94 08:00:01 Area C" + std::to_string(k) + " ... 1 message");
  }
  lines.push_back("02-03-94 08:00:02 Area C1 ... 5 messages");
  lines.push_back("02-03-94 08:00:02 Area C1: 5 messages");
  write_log(lines);
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(table.highest_slot, 1501);
  EXPECT_EQ(scanner.lines_read, 1501);  // ends after the line that took slot 1501
  EXPECT_EQ(find_conference(table, "C1502"), 0);
  EXPECT_EQ(month("C1"), 1);
  EXPECT_EQ(month("C1501"), 1);

  // The Export pass of a full table ends after the first line that follows
  // its first dated line; both are counted.
  clear_counts(table);
  write_log({"02-03-94 08:00:00 Area C7: 3 messages", "02-03-94 08:00:01 Area C8: 4 messages",
             "02-03-94 08:00:02 Area C9: 5 messages"});
  ASSERT_EQ(scan(Direction::kExport), 0);
  EXPECT_EQ(scanner.lines_read, 1);
  EXPECT_EQ(month("C7"), 3);
  EXPECT_EQ(month("C8"), 4);
  // Zero and not -999: C9 still has its slot from the Import pass, but its export line was never
  // read.
  EXPECT_EQ(month("C9"), 0);
}

TEST_F(ScannerTest, OverflowEndsWith215) {
  std::vector<std::string> lines = {"02-03-94 08:00:00 Start"};
  for (int k = 0; k < 21; ++k)
    lines.push_back("02-03-94 08:00:01 Area BIG ... 99999999 messages");
  write_log(lines);
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(month("BIG"), 2099999979);
  empty_table(table);
  open_model_console(console, 25, 1, TerminalInfo{});
  lines.push_back("02-03-94 08:00:01 Area BIG ... 99999999 messages");
  write_log(lines);
  EXPECT_EQ(scan(Direction::kImport), kArithmeticOverflow);
  // The counter shows the line the run ended on as soon as the end of the
  // run reports on the screen.
  go_to(console, 1, 2);
  EXPECT_EQ(screen_row_text(console.screen, 1), std::string(27, ' ') + "22");
}

TEST_F(ScannerTest, UserBreakEndsWith255) {
  write_log({"02-03-94 08:00:00 Start", "02-03-94 08:00:01 Area A ... 1 message"});
  // The request is already pending when the pass starts, so the test needs no timing. It belongs
  // to the process and not to the context, which is why it is cleared again afterwards.
  request_user_break();
  EXPECT_EQ(scan(Direction::kImport), kUserBreak);
  clear_user_break();
}

TEST_F(ScannerTest, ProgressRow) {
  console.colour_enabled = true;
  std::vector<std::string> lines = {"02-03-94 08:00:00 Start"};
  for (int k = 0; k < 300; ++k)
    lines.push_back("02-03-94 08:00:01 Area A ... 1 message");
  write_log(lines);
  ASSERT_EQ(scan(Direction::kImport), 0);
  const Screen& screen = console.screen;
  EXPECT_EQ(screen_row_text(screen, 1), std::string(27, ' ') + "Whew!");
  EXPECT_EQ(screen_cell(screen, 28, 1).attr & 0x0F, 14);  // yellow
  EXPECT_EQ(where_col(console), 34);
}

TEST_F(ScannerTest, ProgressCounterOfALongLog) {
  // Writing every value would leave the last one, 1234567, under "Whew! ".
  std::string bytes = "02-03-94 08:00:00 Start\r\n";
  for (int k = 0; k < 1234567; ++k)
    bytes += "x\r\n";
  write_bytes(bytes);
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(scanner.lines_read, 1234567);
  EXPECT_EQ(screen_row_text(console.screen, 1), std::string(27, ' ') + "Whew! 7");
}

// The table and the scanner after a pass, in words: the slots in order with
// their counts, the dates, the last import and the lines counted.
std::string pass_state(int code, const ConferenceTable& table, const LogScanner& scanner) {
  std::string text = "code " + std::to_string(code) + " lines " +
                     std::to_string(scanner.lines_read) + " start " + scanner.log_start_date +
                     " current " + scanner.current_date + " import " + scanner.last_import_date +
                     " " + scanner.last_import_time + "\n";
  for (int slot = 1; slot <= table.highest_slot; ++slot) {
    const size_t at = static_cast<size_t>(slot);
    text += table.name[at] + " " + std::to_string(table.month_count[at]) + " " +
            std::to_string(table.today_count[at]) + "\n";
  }
  return text;
}

// The log with `insert` put in after the line that ends nearest `fraction`
// of its length.
std::string with_line_at(const std::string& log, double fraction, const std::string& insert) {
  const size_t at = log.find('\n', static_cast<size_t>(static_cast<double>(log.size()) * fraction));
  return log.substr(0, at + 1) + insert + log.substr(at + 1);
}

// A large log read at once by threads leaves, after each pass, the table
// and the scanner that reading it line by line leaves, and ends the same way
// where a new month, a Ctrl-Z, a count below zero, a full table, an
// overflow or a line without an end stands in it; a break ends both alike.
TEST_F(ScannerTest, ALargeLogReadAtOnceCountsAsReadLineByLine) {
  ::unsetenv("DOS_DRIVE_Q");
  const std::string base =
      generated_log(dir, {"--from", "02-01-94", "--to", "02-03-94", "--until", "20:00",
                          "--runs-per-day", "900", "--conferences", "400", "--seed", "4"});
  ASSERT_GT(base.size(), 6u << 20);
  std::string many_names;
  for (int k = 0; k < 1600; ++k)
    many_names += "02-02-94 10:00:00 Area FULL" + std::to_string(k) + " ... 1 messages\r\n";
  std::string big_counts;
  for (int k = 0; k < 25; ++k)
    big_counts += "02-02-94 10:00:00 Area GENERAL ... 99999999 messages\r\n";
  struct Case {
    const char* what;
    std::string log;
    const char* today;
    bool user_break = false;
  };
  const Case cases[] = {
      {"today at the end", base, kToday},
      {"a day after the log", base, "02-04-94"},
      {"the month turns, no room to archive", with_line_at(base, 0.5, "03-01-94 00:00:01 X\r\n"),
       "03-02-94"},
      {"a Ctrl-Z", with_line_at(base, 0.3, "\x1a"), kToday},
      {"a count below zero",
       with_line_at(base, 0.6, "02-02-94 10:00:00 Area NEG ... -4 messages\r\n"), kToday},
      {"a full table", with_line_at(base, 0.5, many_names), kToday},
      {"an overflow", with_line_at(base, 0.7, big_counts), kToday},
      {"a line without an end", base + "02-03-94 20:00:01 Area LAST ... 1 mess", kToday},
      {"a user break", base, kToday, true},
  };
  // The month turn is measured on an unmapped drive: no room, so both
  // ways write the drive-space record and read on.
  turn.log_path = "Q:\\MAIL\\HALDO.LOG";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_date = c.today;
    std::string expected;
    for (int threads : {kReadLineByLine, 1, 2, 7}) {
      SCOPED_TRACE(threads);
      write_bytes(c.log);
      notes.clear();
      empty_table(table);
      scanner = LogScanner{};
      scanner.most_threads = threads;
      std::string state;
      for (Direction direction : {Direction::kImport, Direction::kExport}) {
        if (c.user_break)
          request_user_break();
        const int code = scan(direction);
        clear_user_break();
        state += pass_state(code, table, scanner);
        if (code != 0)
          break;
        clear_counts(table);
      }
      state += notes;
      if (threads == kReadLineByLine)
        expected = state;
      else
        EXPECT_TRUE(state == expected) << state.substr(0, 300) << "\n---\n"
                                       << expected.substr(0, 300);
    }
  }
}

// On one core, and for a log of any size, the Import pass reads the log
// once for both passes: the Export pass takes its counts from that read,
// and both leave what reading the log line by line leaves.
TEST_F(ScannerTest, OneCoreReadsTheLogOnceForBothPasses) {
  const std::string large =
      generated_log(dir, {"--from", "02-01-94", "--to", "02-03-94", "--until", "12:00",
                          "--runs-per-day", "900", "--conferences", "300", "--seed", "8"});
  ASSERT_GT(large.size(), 5u << 20);
  const std::string small = dos_lines(
      {"02-01-94 08:00:00 Start", "02-02-94 08:00:01 Area A ... 3 messages",
       "02-03-94 08:00:02 Area B: 2 message(s)", "02-03-94 13:07:03 Area A ... 1 message"});
  struct Case {
    const char* what;
    const std::string& log;
    int threads;
  };
  const Case cases[] = {
      {"a large log, one core", large, 1},
      {"a small log, one core", small, 1},
      {"a small log, any cores", small, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string states[2];
    for (int way : {0, 1}) {
      write_bytes(c.log);
      empty_table(table);
      scanner = LogScanner{};
      scanner.most_threads = way == 0 ? kReadLineByLine : c.threads;
      for (Direction direction : {Direction::kImport, Direction::kExport}) {
        ASSERT_EQ(scan(direction), 0);
        EXPECT_EQ(scanner.at_once.exact, way == 1);
        states[way] += pass_state(0, table, scanner);
        clear_counts(table);
      }
    }
    EXPECT_TRUE(states[0] == states[1]) << states[1].substr(0, 300) << "\n---\n"
                                        << states[0].substr(0, 300);
  }
}

// A large log that grows while it is read at once: its size is taken once,
// what follows is read line by line, and the pass counts every line it
// read exactly as a line-by-line pass over those lines does. A break that
// comes while the ranges are read ends the pass as every break does.
TEST_F(ScannerTest, ALargeLogThatGrowsOrIsBrokenWhileReadAtOnce) {
  const std::string base =
      generated_log(dir, {"--from", "02-01-94", "--to", "02-03-94", "--until", "12:00",
                          "--runs-per-day", "900", "--conferences", "300", "--seed", "6"});
  ASSERT_GT(base.size(), 5u << 20);

  // The tosser's lines are 64 bytes each and begin at a multiple of 64, so
  // none straddles a page: a write the host makes visible a page at a time
  // never shows the pass half a line, which it would count as a line of its
  // own (the last line of a log need not end).
  constexpr size_t kLineBytes = 64;
  std::string padded = base;
  if (const size_t rest = padded.size() % kLineBytes; rest != 0)
    padded +=
        std::string(kLineBytes - rest + (kLineBytes - rest < 2 ? kLineBytes : 0) - 2, ' ') + "\r\n";
  ASSERT_EQ(padded.size() % kLineBytes, 0u);
  write_bytes(padded);
  std::atomic<bool> stop{false};
  std::thread tosser([&] {
    for (int n = 0; !stop; ++n) {
      std::string line =
          "02-03-94 12:30:00 Area GROWING" + std::to_string(n % 7) + " ... 1 messages";
      line.resize(kLineBytes - 2, ' ');
      std::ofstream(log_path, std::ios::binary | std::ios::app) << line << "\r\n";
    }
  });
  const int code = scan(Direction::kImport);
  stop = true;
  tosser.join();
  ASSERT_EQ(code, 0);
  const std::string read_at_once = pass_state(code, table, scanner);

  // The same lines, read line by line: the first dated line and the
  // lines_read after it.
  std::ifstream grown(log_path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(grown), std::istreambuf_iterator<char>()};
  size_t end = 0;
  for (int32_t k = 0; k <= scanner.lines_read; ++k)
    end = bytes.find('\n', end) + 1;
  write_bytes(bytes.substr(0, end));
  empty_table(table);
  const int32_t lines_read = scanner.lines_read;
  scanner = LogScanner{};
  scanner.most_threads = kReadLineByLine;
  ASSERT_EQ(scan(Direction::kImport), 0);
  EXPECT_EQ(scanner.lines_read, lines_read);
  EXPECT_TRUE(pass_state(0, table, scanner) == read_at_once);

  // A log long enough that the latest break still comes while it is read:
  // one read of it at once takes a few milliseconds on many cores.
  const std::string long_log = base + base + base + base;
  for (int delay_us : {0, 100, 500}) {
    SCOPED_TRACE(delay_us);
    write_bytes(long_log);
    empty_table(table);
    scanner = LogScanner{};
    std::thread breaker([delay_us] {
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      request_user_break();
    });
    const int broken = scan(Direction::kImport);
    breaker.join();
    clear_user_break();
    EXPECT_EQ(broken, kUserBreak);
  }
}

}  // namespace
