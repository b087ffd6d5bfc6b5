// Whole runs of build/pellidor in a temporary directory, with the date set
// by faketime, comparing the log, PELLIDOR.ERR and the screen byte for byte
// with the expected files in tests/fixtures/e2e/cleanup/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/status_board.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

const char* kAugust15 = "1995-08-15 14:03:22";
const std::string kStars(70, '*');

class CleanupRun : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("pellidor-e2e"); }
  void TearDown() override { fs::remove_all(dir); }

  void put(const std::string& name, const std::string& bytes) { write_bytes(dir / name, bytes); }
  std::string get(const std::string& name) { return read_bytes(dir / name); }
  bool has(const std::string& name) { return file_exists(dir / name); }

  ProgramRun run(const std::vector<std::string>& args, const char* when = kAugust15,
                 RunOptions options = {}) {
    options.faketime = when;
    return run_program(PELLIDOR_BINARY, args, dir, options);
  }

  // The log, trimmed or not, PELLIDOR.ERR and the screen against their
  // fixtures in cleanup/`name`/; no temporary log is left.
  void expect_run(const std::string& name, const ProgramRun& result) {
    const std::string fixtures = "cleanup/" + name + "/";
    expect_fixture(fixtures + "HALDO.LOG", get("HALDO.LOG"));
    if (has("PELLIDOR.ERR"))
      expect_fixture(fixtures + "PELLIDOR.ERR", get("PELLIDOR.ERR"));
    expect_fixture(fixtures + "screen.txt", result.output);
    EXPECT_FALSE(has("LOG.$$$"));
  }

  fs::path dir;
};

// One case of the outcomes: the log before, the exit code, whether the log
// must stay as it was.
struct OutcomeCase {
  const char* name;
  const char* when;
  std::vector<std::string> log;
  int exit_code;
  bool unchanged;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.name;
}

class CleanupOutcome : public CleanupRun, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CleanupOutcome, EndsAsTheLogAsks) {
  const OutcomeCase& c = GetParam();
  const std::string before = dos_lines(c.log);
  put("HALDO.LOG", before);
  const ProgramRun result = run({"haldo.log"}, c.when);
  EXPECT_EQ(result.exit_code, c.exit_code);
  if (c.unchanged) {
    EXPECT_EQ(get("HALDO.LOG"), before);
  }
  expect_run(c.name, result);
}

std::vector<std::string> full_table_log() {
  std::vector<std::string> log = {"08-14-95 23:59:10 Scanning for mail"};
  for (int k = 1; k <= 1502; ++k)
    log.push_back("08-14-95 23:59:11 Area C" + std::to_string(k) + " ... 1 message");
  log.push_back("08-15-95 00:12:40 Tossing mail");
  return log;
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CleanupOutcome,
    ::testing::Values(
        // Kept first line, alpha before BETA, an export total of 0, and the
        // first line of today neither in a summary nor lost.
        OutcomeCase{
            "today_found",
            kAugust15,
            {"08-14-95 23:59:10 Scanning for mail", "08-14-95 23:59:11 Area BETA ... 3 messages",
             "08-14-95 23:59:12 Area alpha ... 2 messages",
             "08-14-95 23:59:13 Area BETA: 5 messages", "08-15-95 00:12:40 Area BETA ... 1 message",
             "08-15-95 00:12:41 Area GAMMA ... 4 messages",
             "08-15-95 00:13:00 Area GAMMA: 2 message(s)"},
            0,
            false},
        // No line of today: the end-of-file forms; the import summary is
        // dated with the first date, the export summary with the last one.
        OutcomeCase{"end_of_file",
                    "1994-03-12 09:00:00",
                    {"03-10-94 08:00:00 Tossing mail", "03-10-94 08:00:01 Area NEWS ... 4 messages",
                     "03-11-94 08:00:00 Area NEWS ... 6 messages",
                     "03-11-94 08:00:01 Area NEWS: 2 message(s)"},
                    0,
                    false},
        OutcomeCase{"only_today",
                    kAugust15,
                    {"08-15-95 00:12:40 Tossing mail", "08-15-95 00:12:41 Area BETA ... 1 message"},
                    0,
                    true},
        // 07-30 to 08-01, read on 08-01: the old days cross a month.
        OutcomeCase{"rollover_required",
                    "1995-08-01 10:00:00",
                    {"07-30-95 08:00:00 Tossing mail", "07-30-95 08:00:01 Area BETA ... 1 message",
                     "07-31-95 08:00:01 Area BETA ... 2 messages",
                     "08-01-95 08:00:01 Area BETA ... 3 messages"},
                    0,
                    true},
        OutcomeCase{"table_full", kAugust15, full_table_log(), 0, true},
        OutcomeCase{"no_starting_date",
                    kAugust15,
                    {"Mail tosser started", "Area BETA ... 1 message"},
                    1,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// A first line with "Tossing" is dropped; as an area line it is counted
// into its summary. A line of today of 250 characters is kept whole, and
// the only line of today may be the last one.
TEST_F(CleanupRun, FirstLineDroppedLongLineKeptLastLineToday) {
  const std::string long_line = "08-15-95 00:12:40 Area BETA ... 1 message" + std::string(209, 'x');
  ASSERT_EQ(long_line.size(), 250u);
  put("HALDO.LOG", dos_lines({"08-13-95 23:59:10 Area Tossing ... 7 messages",
                              "08-13-95 23:59:11 Area BETA ... 3 messages",
                              "08-14-95 10:00:00 Area BETA: 2 messages", long_line}));
  const ProgramRun result = run({"HALDO.LOG"});
  EXPECT_EQ(result.exit_code, 0);
  const std::vector<std::string> header = {
      std::string(30, '\xC4') + "[ HALDO LOG FILE ]" + std::string(31, '\xC4'), "",
      std::string(79, '\xC4')};
  std::vector<std::string> expected = header;
  for (const char* line :
       {"08-13-95 23:59:10 Area BETA ... 3 message(s)",
        "08-13-95 23:59:10 Area Tossing ... 7 message(s)",
        "******** End Of New Import Data ********", "08-14-95 23:59:10 Area BETA: 2 message(s)",
        "08-14-95 23:59:10 Area Tossing: 0 message(s)", "******** End Of New Export Data ********"})
    expected.push_back(line);
  expected.push_back(header[2]);
  expected.push_back(long_line);
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(expected));
}

// The usage screen without an argument and with a log that does not open,
// and their records.
TEST_F(CleanupRun, UsageScreens) {
  ProgramRun result = run({});
  EXPECT_EQ(result.exit_code, 1);
  expect_fixture("cleanup/usage_no_argument/screen.txt", result.output);
  expect_fixture("cleanup/usage_no_argument/PELLIDOR.ERR", get("PELLIDOR.ERR"));
  fs::remove(dir / "PELLIDOR.ERR");
  result = run({"c:\\bbs\\missing.log"});
  EXPECT_EQ(result.exit_code, 1);
  expect_fixture("cleanup/usage_missing_log/screen.txt", result.output);
  expect_fixture("cleanup/usage_missing_log/PELLIDOR.ERR", get("PELLIDOR.ERR"));
}

// The other checks of the start-up end in order, with the log untouched.
TEST_F(CleanupRun, StartUpChecks) {
  put("HALDO.LOG", "");
  ProgramRun result = run({"HALDO.LOG"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(get("PELLIDOR.ERR")
                .find("Could Not get log file size: 08-15-95 - 14:03:22\r\n"
                      "Command Line: PELLIDOR HALDO.LOG\r\n"
                      "HALDO.LOG was not altered in any way\r\n" +
                      kStars + "\r\n"),
            std::string::npos)
      << get("PELLIDOR.ERR");

  const std::string log =
      dos_lines({"08-14-95 10:00:00 Start", "08-15-95 10:00:00 Area A ... 1 message"});
  put("HALDO.LOG", log);
  RunOptions options;
  options.fail_calls = {{"FAIL_CALL", "open"}, {"FAIL_PATH", "LOG.$$$"}, {"FAIL_ERRNO", "13"}};
  result = run({"HALDO.LOG"}, kAugust15, options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(get("PELLIDOR.ERR").find("Could not open temporary log file: "), std::string::npos);
  EXPECT_EQ(get("HALDO.LOG"), log);

  // A log named like the temporary log is not replaced by it.
  put("LOG.$$$", log);
  result = run({"LOG.$$$"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(get("LOG.$$$"), log);
}

// An unexpected failure and a user break: the report and the record.
TEST_F(CleanupRun, AbnormalEndsAreReportedAndRecorded) {
  put("HALDO.LOG", dos_lines({"08-14-95 10:00:00 Start", "08-14-95 10:00:01 Area A ... 1 message",
                              "08-15-95 10:00:00 Area A ... 1 message"}));
  RunOptions options;
  options.fail_calls = {{"FAIL_CALL", "rename"}, {"FAIL_PATH", "HALDO.LOG"}, {"FAIL_ERRNO", "5"}};
  ProgramRun result = run({"HALDO.LOG"}, kAugust15, options);
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_NE(result.output.find("  Abnormal Exit\n  Error: 101\n  Please make note of this error "
                               "and report it!\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(get("PELLIDOR.ERR"),
            dos_lines({kStars, "Termination Error: 08-15-95 - 14:03:22", "Program Error: 101",
                       "This information should be reported to author",
                       "with as much detail as is possible...", kStars}));

  fs::remove(dir / "PELLIDOR.ERR");
  options = {};
  options.pending_signal = SIGTERM;
  result = run({"HALDO.LOG"}, kAugust15, options);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_NE(result.output.find("  User Termination"), std::string::npos) << result.output;
  EXPECT_EQ(get("PELLIDOR.ERR"), dos_lines({kStars, "Termination Error: 08-15-95 - 14:03:22",
                                            "User Termination", kStars}));
}

// A trim that fails leaves the log as it was and no LOG.$$$ behind; a link
// planted under the name LOG.$$$ is removed, never written through.
TEST_F(CleanupRun, TheTemporaryLogNeitherOutlivesARunNorFollowsALink) {
  const std::string log =
      dos_lines({"08-14-95 10:00:00 Start", "08-14-95 10:00:01 Area A ... 1 message",
                 "08-15-95 10:00:00 Area A ... 1 message"});
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> fail;
  } failures[] = {
      {"a full disk",
       {{"FAIL_CALL", "write"},
        {"FAIL_PATH", "LOG.$$$"},
        {"FAIL_ERRNO", "28"},
        {"FAIL_COUNT", "0"}}},
      {"a broken disk at the sync", {{"FAIL_CALL", "fsync"}, {"FAIL_PATH", "LOG.$$$"}}},
      {"a failed rename", {{"FAIL_CALL", "rename"}, {"FAIL_PATH", "HALDO.LOG"}}},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.what);
    put("HALDO.LOG", log);
    RunOptions options;
    options.fail_calls = c.fail;
    EXPECT_EQ(run({"HALDO.LOG"}, kAugust15, options).exit_code, 101);
    EXPECT_EQ(get("HALDO.LOG"), log);
    EXPECT_FALSE(has("LOG.$$$"));
  }

  put("OTHER", "someone's file\r\n");
  put("PELLIDOR.ERR", "the records so far\r\n");
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "a hard link" : "a symbolic link");
    put("HALDO.LOG", log);
    if (hard) {
      fs::create_hard_link(dir / "PELLIDOR.ERR", dir / "LOG.$$$");
    } else {
      fs::create_symlink("OTHER", dir / "LOG.$$$");
    }
    EXPECT_EQ(run({"HALDO.LOG"}).exit_code, 0);
    EXPECT_EQ(get("OTHER"), "someone's file\r\n");
    EXPECT_EQ(get("PELLIDOR.ERR"), "the records so far\r\n");
    EXPECT_NE(get("HALDO.LOG").find("End Of New Export Data"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "LOG.$$$")));
  }
}

// A failed close of the mail log after a pass read it ends the run with its
// code, as after the status program's passes: the log stays as it was and
// no LOG.$$$ is left.
TEST_F(CleanupRun, AFailedCloseOfTheLogAfterAPassEndsTheRun) {
  const struct {
    const char* what;
    const char* when;
    std::vector<std::string> log;
  } cases[] = {
      {"after the Import pass, at the log's end",
       "1994-03-12 09:00:00",
       {"03-10-94 08:00:00 Tossing mail", "03-11-94 08:00:00 Area NEWS ... 6 messages"}},
      {"after the Import pass, at today's first line",
       kAugust15,
       {"08-14-95 10:00:00 Start", "08-14-95 10:00:01 Area A ... 1 message",
        "08-15-95 10:00:00 Area A ... 1 message"}},
      {"left for the rollover",
       "1995-08-01 10:00:00",
       {"07-31-95 08:00:00 Tossing mail", "08-01-95 08:00:01 Area BETA ... 3 messages"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = dos_lines(c.log);
    put("HALDO.LOG", log);
    fs::remove(dir / "PELLIDOR.ERR");
    RunOptions options;
    options.fail_calls = {{"FAIL_CALL", "close"}, {"FAIL_PATH", "HALDO.LOG"}, {"FAIL_ERRNO", "5"}};
    EXPECT_EQ(run({"HALDO.LOG"}, c.when, options).exit_code, 100);
    EXPECT_EQ(get("HALDO.LOG"), log);
    EXPECT_NE(get("PELLIDOR.ERR").find("Program Error: 100\r\n"), std::string::npos);
    EXPECT_FALSE(has("LOG.$$$"));
  }
}

// Bytes after a Ctrl-Z in the middle of today's lines are the sysop's: the
// log that holds them is left as it is, also when the log's status cannot
// be had (a failed fstat), whichever of the run's looks at it fails.
TEST_F(CleanupRun, BytesAfterACtrlZStayWhenTheLogsSizeCannotBeTold) {
  const std::string log =
      dos_lines({"08-14-95 10:00:00 Tossing mail", "08-14-95 10:00:01 Area A ... 1 message",
                 "08-15-95 10:00:00 Area A ... 2 messages"}) +
      "\x1A" + dos_lines({"08-15-95 11:00:00 Area A ... 3 messages"});
  for (int nth = 1; nth <= 10; ++nth) {
    SCOPED_TRACE(nth);
    put("HALDO.LOG", log);
    RunOptions options;
    options.standard_error = StandardError::kCaptured;
    options.fail_calls = {
        {"FAIL_CALL", "fstat"}, {"FAIL_PATH", "HALDO.LOG"}, {"FAIL_NTH", std::to_string(nth)}};
    const ProgramRun result = run({"HALDO.LOG"}, kAugust15, options);
    EXPECT_NE(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.errors.rfind("pellidor: ", 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find("HALDO.LOG"), std::string::npos) << result.errors;
    EXPECT_EQ(get("HALDO.LOG"), log);
    EXPECT_FALSE(has("LOG.$$$"));
  }
}

// The import pass ends at a full table: a line of a new month after it is
// not reached, so no rollover is asked for, and the log stays as it is.
TEST_F(CleanupRun, AFullTableBeforeANewMonthLeavesTheLog) {
  std::vector<std::string> lines = full_table_log();
  lines.insert(lines.end() - 1, "09-01-95 00:00:01 Area NEWMONTH ... 1 message");
  const std::string log = dos_lines(lines);
  put("HALDO.LOG", log);
  const ProgramRun result = run({"HALDO.LOG"}, "1995-09-01 10:00:00");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(get("HALDO.LOG"), log);
  EXPECT_NE(result.output.find("All finished working on HALDO.LOG"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Log Rollover required"), std::string::npos);
  EXPECT_FALSE(has("LOG.$$$"));
}

}  // namespace

namespace {

// The two "End Size:" figures of the size report: bytes, then lines.
std::vector<long> end_sizes(const std::string& screen) {
  std::vector<long> sizes;
  const std::string label = "End Size:";
  for (size_t at = screen.find(label); at != std::string::npos; at = screen.find(label, at + 1))
    sizes.push_back(std::stol(screen.substr(at + label.size())));
  return sizes;
}

// The size report gives the log the run leaves behind: its unfinished last
// line ended, and what a tosser still wrote to the old file carried over,
// also when the last carry has to wait for a tosser that holds the old log
// open (until it has rested 200 ms with its last line complete: at most 5 s
// for a line that stays unfinished).
TEST_F(CleanupRun, TheSizeReportIsOfTheLogTheRunLeaves) {
  const struct {
    const char* what;
    std::string log;
    bool held_open;            // a tosser holds the log open through the run
    std::string written_late;  // what it writes to it meanwhile
  } cases[] = {
      {"a last line without its end",
       "08-14-95 23:59:10 Scanning\r\n08-14-95 23:59:20 Area GENERAL ... 2 messages\r\n"
       "08-15-95 01:00:00 Area GENERAL ... 1 messages",
       false, ""},
      {"old days with nothing to condense, the log held open",
       "08-14-95 23:59:10 Scanning\r\n08-14-95 23:59:20 Scanning\r\n"
       "08-15-95 01:00:00 Area GENERAL ... 1 messages",
       true, ""},
      {"a tosser's lines written to the old log",
       "08-14-95 23:59:10 Scanning\r\n08-14-95 23:59:20 Area GENERAL ... 2 messages\r\n"
       "08-15-95 01:00:00 Area GENERAL ... 1 messages\r\n",
       true, "08-15-95 14:03:23 Area LATE ... 3 messages\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("HALDO.LOG", c.log);
    const int tosser =
        c.held_open ? ::open((dir / "HALDO.LOG").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
    RunOptions options;
    options.while_running = [&](pid_t) {
      if (tosser >= 0 && !c.written_late.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(tosser, c.written_late.data(), c.written_late.size()),
                  static_cast<ssize_t>(c.written_late.size()));
      }
    };
    const ProgramRun result = run({"HALDO.LOG"}, kAugust15, options);
    if (tosser >= 0)
      ::close(tosser);
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string log = get("HALDO.LOG");
    ASSERT_TRUE(log.ends_with("\r\n")) << log;
    if (!c.written_late.empty()) {
      EXPECT_TRUE(log.ends_with(c.written_late)) << log;
    }
    const long lines = static_cast<long>(std::count(log.begin(), log.end(), '\n'));
    EXPECT_EQ(end_sizes(result.output), (std::vector<long>{static_cast<long>(log.size()), lines}))
        << result.output;
  }
}

}  // namespace
