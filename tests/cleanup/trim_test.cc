#include "cleanup/trim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "support/e2e.h"
#include "support/model_console.h"
#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

class TrimTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_cwd = fs::current_path();
    dir = make_temp_dir("trim");
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(saved_cwd);
    fs::remove_all(dir);
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A trim of HALDO.LOG holding `log`, as the driver starts it: the log
  // open, the temporary log begun.
  void start(Trim& trim, const std::string& log) {
    std::ofstream(dir / "HALDO.LOG", std::ios::binary) << log;
    files = TrimFiles{};
    ASSERT_TRUE(open_for_reading(trim.log, "HALDO.LOG").ok());
    ASSERT_TRUE(
        begin_replacement(files.new_log, "HALDO.LOG", "LOG.$$$", TargetCheck::kAtCommit).ok());
  }

  TrimFiles files;  // the run's records hold them

  fs::path dir;
  fs::path saved_cwd;
};

std::vector<std::string> full_table_log() {
  std::vector<std::string> log = {"08-14-95 23:59:10 Scanning for mail"};
  for (int k = 1; k <= kConferenceSlots + 1; ++k)
    log.push_back("08-14-95 23:59:11 Area C" + std::to_string(k) + " ... 1 message");
  log.push_back("08-15-95 00:12:40 Tossing mail");
  return log;
}

struct OutcomeCase {
  const char* what;
  const char* today;
  std::vector<std::string> log;
  TrimOutcome outcome;
};

// Every outcome: a trimmed log replaced, with the lines counted as the files
// hold them; every other outcome leaves the log and no LOG.$$$.
TEST_F(TrimTest, EachLogEndsInItsOutcome) {
  const OutcomeCase cases[] = {
      {"today found",
       "08-15-95",
       {"08-14-95 10:00:00 Start", "08-14-95 10:00:01 Area A ... 1 message",
        "08-15-95 10:00:00 Area A ... 1 message", "08-15-95 10:00:01 Area A: 2 messages"},
       TrimOutcome::kTrimmed},
      {"the end of the log",
       "03-12-94",
       {"03-10-94 08:00:00 Tossing mail", "03-10-94 08:00:01 Area NEWS ... 4 messages",
        "03-11-94 08:00:01 Area NEWS: 2 message(s)"},
       TrimOutcome::kTrimmed},
      {"only today",
       "08-15-95",
       {"08-15-95 00:12:40 Tossing mail", "08-15-95 00:12:41 Area BETA ... 1 message"},
       TrimOutcome::kOnlyToday},
      {"a new month",
       "08-01-95",
       {"07-31-95 08:00:00 Tossing mail", "08-01-95 08:00:01 Area BETA ... 3 messages"},
       TrimOutcome::kRolloverRequired},
      {"no dated line",
       "08-15-95",
       {"Mail tosser started", "Area BETA ... 1 message"},
       TrimOutcome::kNoStartingDate},
      {"a full table", "08-15-95", full_table_log(), TrimOutcome::kLeftAsItIs},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = dos_lines(c.log);
    Console console = colour_model_console();
    Trim trim;
    start(trim, log);
    EXPECT_EQ(trim_log(trim, files, {console, 3, c.today}, "HALDO.LOG"), c.outcome);
    const std::string after = read(dir / "HALDO.LOG");
    if (c.outcome == TrimOutcome::kTrimmed) {
      EXPECT_EQ(trim.old_lines, static_cast<int64_t>(c.log.size()));
      EXPECT_EQ(trim.new_lines, std::count(after.begin(), after.end(), '\n'));
      EXPECT_NE(after, log);
    } else {
      EXPECT_EQ(after, log);
    }
    EXPECT_FALSE(fs::exists(dir / "LOG.$$$"));
  }
}

// A line the tosser is still writing when the trim copies today's lines
// is neither copied nor counted yet: the new log holds whole lines only, and
// the counts are those of its whole lines. The line comes whole, once, with
// the last carry after the tosser has ended it.
TEST_F(TrimTest, ALineStillBeingWrittenCountsOnceItIsWhole) {
  const std::vector<std::string> whole = {"08-14-95 10:00:00 Start",
                                          "08-14-95 10:00:01 Area A ... 1 message",
                                          "08-15-95 10:00:00 Area A ... 1 message"};
  const std::string partial = "08-15-95 10:00:01 Area A: 2 mess";
  Console console = colour_model_console();
  Trim trim;
  start(trim, dos_lines(whole) + partial);
  const int tosser = ::open("HALDO.LOG", O_WRONLY | O_APPEND);
  ASSERT_GE(tosser, 0);
  ASSERT_EQ(trim_log(trim, files, {console, 3, "08-15-95"}, "HALDO.LOG"), TrimOutcome::kTrimmed);
  const std::string trimmed = read(dir / "HALDO.LOG");
  EXPECT_EQ(trimmed.find("10:00:01 Area A: 2"), std::string::npos);
  EXPECT_EQ(trimmed.substr(trimmed.size() - 2), "\r\n");
  EXPECT_EQ(trim.old_lines, static_cast<int64_t>(whole.size()));
  EXPECT_EQ(trim.new_lines, std::count(trimmed.begin(), trimmed.end(), '\n'));
  ASSERT_EQ(::write(tosser, "ages\r\n", 6), 6);
  ::close(tosser);
  EXPECT_TRUE(finish_carrying(files.replaced_log).ok());
  EXPECT_EQ(read(dir / "HALDO.LOG"), trimmed + partial + "ages\r\n");
}

// A table whose slots in use reach past its end is a range error, not a
// summary read from outside the table.
TEST_F(TrimTest, SlotsPastTheTableEndTheRun) {
  Console console = colour_model_console();
  Trim trim;
  start(trim, dos_lines({"08-14-95 10:00:00 Start", "08-15-95 10:00:00 Area A ... 1 message"}));
  trim.table.highest_slot = kConferenceSlots + 1;
  // The range error ends the run before the trim has an outcome.
  const int code = run_to_end([&] {
    (void)trim_log(trim, files, {console, 3, "08-15-95"}, "HALDO.LOG");
  });
  EXPECT_EQ(code, kRangeError);
}

// A call of the trim that fails ends no run from inside: the trim says so
// with its DOS code, and the driver ends the run. Here the log cannot be
// opened again for the Export pass; the temporary log waits for the exit
// handler, which removes it.
TEST_F(TrimTest, AFailedCallIsTheOutcomeWithItsCode) {
  Console console = colour_model_console();
  Trim trim;
  start(trim, dos_lines({"08-14-95 10:00:00 Start", "08-14-95 10:00:01 Area A ... 1 message",
                         "08-15-95 10:00:00 Area A ... 1 message"}));
  TrimOutcome outcome = TrimOutcome::kTrimmed;
  const int code = run_to_end([&] {
    outcome = trim_log(trim, files, {console, 3, "08-15-95"}, "NO-SUCH.LOG");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(outcome, TrimOutcome::kFailed);
  EXPECT_EQ(trim.failure, kFileNotFound);
  EXPECT_TRUE(discard_replacement(files.new_log).ok());
  EXPECT_EQ(read(dir / "HALDO.LOG"),
            dos_lines({"08-14-95 10:00:00 Start", "08-14-95 10:00:01 Area A ... 1 message",
                       "08-15-95 10:00:00 Area A ... 1 message"}));
}

// The table's counts: a name keeps its slot, the counts add up, a full
// table counts the names it holds and no new one, and a sum past 32 bits
// ends the run with 215.
TEST(CleanupTableTest, TalliesByName) {
  CleanupTable table;
  tally_area_line(table, "alpha", 2);
  tally_area_line(table, "BETA", 3);
  tally_area_line(table, "alpha", 4);
  EXPECT_EQ(table.highest_slot, 2);
  EXPECT_EQ(table.name[1], "alpha");
  EXPECT_EQ(table.pass_count[1], 6);
  EXPECT_EQ(table.pass_count[2], 3);

  clear_pass_counts(table);
  EXPECT_EQ(table.pass_count[1], 0);
  EXPECT_EQ(table.name[2], "BETA");

  for (int k = 3; k <= kConferenceSlots; ++k)
    tally_area_line(table, "C" + std::to_string(k), 1);
  tally_area_line(table, "ONE TOO MANY", 1);
  tally_area_line(table, "BETA", 1);
  EXPECT_EQ(table.highest_slot, kConferenceSlots);
  EXPECT_EQ(table.pass_count[2], 1);
  EXPECT_EQ(table.pass_count[0], 0);

  EXPECT_EQ(run_to_end([&] { tally_area_line(table, "BETA", INT32_MAX); }), kArithmeticOverflow);
}

// What a trim of `log` on `today` gives, with `most_threads` reading the
// old days: its outcome, the log afterwards and the lines counted.
struct TrimResult {
  TrimOutcome outcome;
  std::string log_after;
  int64_t old_lines;
  int64_t new_lines;
  std::string screen;
  bool read_at_once;  // the old days read at once for both passes
};

class LargeTrimTest : public TrimTest {
 protected:
  TrimResult trim_with(const std::string& log, const char* today, int most_threads) {
    Console console = colour_model_console();
    Trim trim;
    start(trim, log);
    TrimResult result;
    result.outcome = trim_log(trim, files, {console, 3, today, most_threads}, "HALDO.LOG");
    result.log_after = read(dir / "HALDO.LOG");
    result.old_lines = trim.old_lines;
    result.new_lines = trim.new_lines;
    result.screen = plain_transcript(console.screen);
    result.read_at_once = trim.old_days.exact;
    // A log not understood ends the run, whose termination erases the
    // temporary log; every other outcome has erased it or renamed it.
    if (result.outcome == TrimOutcome::kLayoutNotUnderstood) {
      EXPECT_TRUE(discard_replacement(files.new_log).ok());
    }
    EXPECT_FALSE(fs::exists(dir / "LOG.$$$"));
    return result;
  }
};

// The log with `insert` put in at the line that begins nearest `fraction`
// of its length.
std::string with_line_at(const std::string& log, double fraction, const std::string& insert) {
  const size_t at = log.find('\n', static_cast<size_t>(static_cast<double>(log.size()) * fraction));
  return log.substr(0, at + 1) + insert + log.substr(at + 1);
}

// A large log's old days read at once by threads trim the log as reading
// them line by line does: the same outcome, the same new log byte for byte,
// the same counts and the same screen, wherever today, a new month, a
// Ctrl-Z, a count below zero or a full table stands.
TEST_F(LargeTrimTest, OldDaysReadAtOnceTrimAsReadLineByLine) {
  const std::string base =
      generated_log(dir, {"--from", "08-01-95", "--to", "08-15-95", "--until", "12:00",
                          "--runs-per-day", "300", "--conferences", "300", "--seed", "3"});
  ASSERT_GT(base.size(), 6u << 20);
  std::string many_names;
  for (int k = 0; k <= kConferenceSlots; ++k)
    many_names += "08-07-95 10:00:00 Area FULL" + std::to_string(k) + " ... 1 messages\r\n";
  struct Case {
    const char* what;
    std::string log;
    const char* today;
  };
  const Case cases[] = {
      {"today after most of the log", base, "08-15-95"},
      {"today early in the log", base, "08-02-95"},
      {"no line of today", base, "08-16-95"},
      {"a new month in the old days", with_line_at(base, 0.4, "09-01-95 10:00:00 Tossing\r\n"),
       "09-02-95"},
      {"a Ctrl-Z in the old days", with_line_at(base, 0.3, "\x1a"), "08-15-95"},
      {"a count below zero",
       with_line_at(base, 0.6, "08-10-95 10:00:00 Area NEG ... -4 messages\r\n"), "08-15-95"},
      {"a full table", with_line_at(base, 0.5, many_names), "08-15-95"},
      {"a line without an end", base + "08-15-95 12:00:01 Area LAST ... 1 mess", "08-15-95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TrimResult line_by_line = trim_with(c.log, c.today, kReadLineByLine);
    // Bytes after a Ctrl-Z, which no pass reads, are not trimmed away.
    if (c.log.find('\x1a') != std::string::npos) {
      EXPECT_EQ(line_by_line.outcome, TrimOutcome::kLayoutNotUnderstood);
      EXPECT_TRUE(line_by_line.log_after == c.log);
    }
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE(threads);
      const TrimResult at_once = trim_with(c.log, c.today, threads);
      // One core reads the old days once for both passes too.
      if (c.log == base) {
        EXPECT_TRUE(at_once.read_at_once);
      }
      EXPECT_EQ(at_once.outcome, line_by_line.outcome);
      EXPECT_TRUE(at_once.log_after == line_by_line.log_after);
      EXPECT_EQ(at_once.old_lines, line_by_line.old_lines);
      EXPECT_EQ(at_once.new_lines, line_by_line.new_lines);
      EXPECT_EQ(at_once.screen, line_by_line.screen);
    }
  }
}

}  // namespace
