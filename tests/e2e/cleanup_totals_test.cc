// What a trim must keep: the status program counts every message exactly
// once, before and after. On generated logs, in every layout of the time
// field and with names that differ only in case, vantole's bulletins (the
// Import, Export and Last-import bulletins and the networks bulletins) of
// the log and of its trimmed version are the same byte for byte; a log whose
// summary the status program could not read back is left as it is; and a
// trim killed at any moment leaves a whole log, and the runs after it give
// the same bulletins.
#include <signal.h>

#include <string>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

const char* kWhen = "2026-12-18 13:00:00";

// A network whose line HARD selects the first of HARDWARE and Hardware in
// the table's sorted order, and one of beginnings in either case.
const std::vector<std::string> kNetworks = {
    "IMPORT:HARDIMP", "EXPORT:HARDEXP", "Hard Net", "HARD",  "GENERAL",  // the first network
    "IMPORT:MIXIMP",  "EXPORT:MIXEXP",  "Mix Net",  "hardw", "C",       "P", "S", "m"};

const char* const kBulletins[] = {"BLT1", "BLT2", "BLT3", "HARDIMP", "HARDEXP", "MIXIMP", "MIXEXP"};

// The time field of the log's dated lines, which the tosser may write in
// other forms than HH:MM:SS.
enum class Layout { kStandard, kMinutes, kShortHour, kHundredths, kTabAfterDate };

// `log` (lines "MM-DD-YY HH:MM:SS text") with every dated line in `layout`.
std::string in_layout(const std::string& log, Layout layout) {
  std::string out;
  for (size_t start = 0; start < log.size();) {
    const size_t end = log.find("\r\n", start);
    std::string line = log.substr(start, end - start);
    start = end + 2;
    if (line.size() > 18 && line[2] == '-' && line[5] == '-' && line[8] == ' ' && line[17] == ' ') {
      const std::string date = line.substr(0, 8);
      std::string time = line.substr(9, 8);
      const std::string text = line.substr(18);
      char after_date = ' ';
      switch (layout) {
        case Layout::kStandard:
          break;
        case Layout::kMinutes:
          time = time.substr(0, 5);
          break;
        case Layout::kShortHour:
          if (time[0] == '0')
            time.erase(0, 1);
          break;
        case Layout::kHundredths:
          time += "." + time.substr(6, 2);
          break;
        case Layout::kTabAfterDate:
          after_date = '\t';
          break;
      }
      line = date + after_date + time + " " + text;
    }
    out += line + "\r\n";
  }
  return out;
}

class CleanupTotals : public StatusRun {
 protected:
  void SetUp() override {
    StatusRun::SetUp();
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "unused second line", "Rime", "HALDO.LOG",
                                  "BLT1", "BLT2", "BLT3", "PCB", "BRIGHT", "NETWORKS.LST"}));
    put("NETWORKS.LST", dos_lines(kNetworks));
  }

  void make_log(const std::vector<std::string>& options) {
    std::vector<std::string> args = {
        "--from",  "12-01-26", "--to",     "12-18-26",
        "--until", "13:00",    "--output", (board.dir / "HALDO.LOG").string()};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(run_program(build_path("mklog"), args, board.dir).exit_code, 0);
  }

  // vantole's bulletins of the log as it is now, whole.
  std::vector<std::string> bulletins() {
    const ProgramRun result = run({"VANTOLE.CFG"}, kWhen);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    std::vector<std::string> files;
    for (const char* name : kBulletins)
      files.push_back(get(name));
    return files;
  }

  ProgramRun trim(RunOptions options = {}) {
    options.faketime = kWhen;
    return run_program(PELLIDOR_BINARY, {"HALDO.LOG"}, board.dir, options);
  }
};

TEST_F(CleanupTotals, TheStatusProgramCountsTheSameBeforeAndAfter) {
  const std::vector<std::vector<std::string>> logs = {
      {"--seed", "1"},
      {"--seed", "2", "--conferences", "5", "--runs-per-day", "2"},
      {"--seed", "3", "--conferences", "300", "--runs-per-day", "20"},
      {"--seed", "4", "--conferences", "1", "--runs-per-day", "1"},
      {"--seed", "5", "--conferences", "60", "--runs-per-day", "9"},
  };
  for (const std::vector<std::string>& options : logs) {
    SCOPED_TRACE(options[1]);
    make_log(options);
    const std::vector<std::string> before = bulletins();
    ASSERT_EQ(trim().exit_code, 0);
    EXPECT_NE(get("HALDO.LOG").find("End Of New Import Data"), std::string::npos);
    EXPECT_EQ(bulletins(), before);
    // A second trim of the trimmed log changes no total.
    ASSERT_EQ(trim().exit_code, 0);
    EXPECT_EQ(bulletins(), before);
  }
}

// The log's first line, then `lines`, then the rest of the log.
std::string after_first_line(const std::string& log, const std::vector<std::string>& lines) {
  const size_t second = log.find("\r\n") + 2;
  return log.substr(0, second) + dos_lines(lines) + log.substr(second);
}

// In every layout of the time field, and whichever of two names that differ
// only in case the log names first: the same bulletins before and after a
// trim, and after a second trim.
TEST_F(CleanupTotals, EveryLayoutAndEitherOrderOfNamesThatDifferInCase) {
  const Layout layouts[] = {Layout::kStandard, Layout::kMinutes, Layout::kShortHour,
                            Layout::kHundredths, Layout::kTabAfterDate};
  const std::vector<std::vector<std::string>> orders = {{"HARDWARE", "Hardware"},
                                                        {"Hardware", "HARDWARE"}};
  for (Layout layout : layouts) {
    for (const std::vector<std::string>& names : orders) {
      SCOPED_TRACE("layout " + std::to_string(static_cast<int>(layout)) + ", " + names[0] +
                   " first");
      make_log({"--seed", "7", "--conferences", "40", "--runs-per-day", "3"});
      const std::string& first = names[0];
      const std::string& second = names[1];
      put("HALDO.LOG",
          in_layout(after_first_line(get("HALDO.LOG"),
                                     {"12-01-26 08:27:50 Area " + first + " ... 4 messages",
                                      "12-01-26 08:27:51 Area " + second + " ... 9 messages",
                                      "12-01-26 08:27:52 Area " + second + ": 2 message(s)",
                                      "12-01-26 08:27:53 Area " + first + ": 1 message(s)"}) +
                        dos_lines({"12-18-26 12:59:00 Area " + second + " ... 3 messages",
                                   "12-18-26 12:59:01 Area " + first + " ... 5 messages"}),
                    layout));
      const std::vector<std::string> before = bulletins();
      // Both are counted, in the bulletins and in the networks'.
      EXPECT_NE(before[0].find("HARDWARE"), std::string::npos);
      EXPECT_NE(before[0].find("Hardware"), std::string::npos);
      EXPECT_NE(before[3].find("HARDWARE"), std::string::npos);
      ASSERT_EQ(trim().exit_code, 0);
      EXPECT_NE(get("HALDO.LOG").find("End Of New Import Data"), std::string::npos);
      EXPECT_EQ(bulletins(), before);
      ASSERT_EQ(trim().exit_code, 0);
      EXPECT_EQ(bulletins(), before);
    }
  }
}

// A total whose count text the parsers cut (nine digits, or eight and a
// minus sign) would be read back as another total: the log stays as it is,
// with the record, and exit code 1.
TEST_F(CleanupTotals, ASummaryTheStatusProgramCannotReadBackLeavesTheLog) {
  const std::vector<std::vector<std::string>> cases = {
      {"12-01-26 08:27:50 Area BIG ... 99999999 messages",
       "12-02-26 08:27:50 Area BIG ... 99999999 messages"},
      {"12-01-26 08:27:50 Area BIG: 99999999 message(s)",
       "12-02-26 08:27:50 Area BIG: 1 message(s)"},
      {"12-01-26 08:27:50 Area NEG ... -6172839 messages",
       "12-02-26 08:27:50 Area NEG ... -6172839 messages"},
  };
  for (const std::vector<std::string>& lines : cases) {
    SCOPED_TRACE(lines[0]);
    make_log({"--seed", "8", "--conferences", "10"});
    const std::string log = after_first_line(get("HALDO.LOG"), lines);
    put("HALDO.LOG", log);
    const std::vector<std::string> before = bulletins();
    const ProgramRun result = trim();
    EXPECT_EQ(result.exit_code, 1);
    // The whole row holds the message: no progress shows through.
    EXPECT_NE(result.output.find(
                  "\n   Log layout not understood, log left as it is\n   Program Terminated!\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(get("HALDO.LOG"), log);
    EXPECT_FALSE(has("LOG.$$$"));
    EXPECT_EQ(get("PELLIDOR.ERR"),
              dos_lines({std::string(70, '*'),
                         "Log layout not understood, log left as it is: 12-18-26 - 13:00:00",
                         "Command Line: PELLIDOR HALDO.LOG", "HALDO.LOG was not altered in any way",
                         std::string(70, '*')}));
    fs::remove(board.dir / "PELLIDOR.ERR");
    EXPECT_EQ(bulletins(), before);
  }
}

// Lines the status program reads in both directions, as it reads every
// line in both passes: the trim either keeps what each direction counts or
// leaves the log as it is. A line that runs into the next at a bare CR
// would give an export summary line that the Import pass reads as 242 more
// messages; a name holding ": 7 messages" an import summary line read as 7
// exports.
TEST_F(CleanupTotals, LinesThatCrossDirectionsAreTrimmedOnlyWhereTheyCountTheSame) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    bool trimmed;
  } cases[] = {
      {"an import line running into an export line at a bare CR",
       {"12-01-26 08:27:50 Area Alpha ... 242 messages\r12-01-26 08:27:51 Area BETA: 5 message(s)"},
       false},
      {"an import name holding \": 7 messages\"",
       {"12-01-26 08:27:50 Area X: 7 messages ... 4 messages"},
       false},
      {"an export name holding \" ... \"", {"12-01-26 08:27:50 Area A ... B: 3 message(s)"}, true},
      {"an import name holding \":\"", {"12-01-26 08:27:50 Area A:B ... 4 messages"}, false},
      {"a count of nine digits, read as its first eight",
       {"12-01-26 08:27:50 Area BIG ... 123456789 messages"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(board.dir / "PELLIDOR.ERR");
    make_log({"--seed", "8", "--conferences", "10"});
    const std::string log = after_first_line(get("HALDO.LOG"), c.lines);
    put("HALDO.LOG", log);
    const std::vector<std::string> before = bulletins();
    const ProgramRun result = trim();
    EXPECT_EQ(result.exit_code, c.trimmed ? 0 : 1) << result.output;
    if (c.trimmed) {
      EXPECT_NE(get("HALDO.LOG"), log);
    } else {
      EXPECT_EQ(get("HALDO.LOG"), log);
      EXPECT_NE(get("PELLIDOR.ERR").find("Log layout not understood, log left as it is"),
                std::string::npos);
    }
    EXPECT_EQ(bulletins(), before);
  }
}

// The same for the whole of a small log whose summary would read as 242
// more imports: it is left as it is, and the Import bulletin stays.
TEST_F(CleanupTotals, ASummaryReadInTheOtherDirectionLeavesTheLog) {
  put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "PCB", "BRIGHT"}));
  const std::string log =
      "08-14-95 23:59:10 Scanning\r\n08-14-95 23:59:20 Area Alpha ... 242 messages\r"
      "08-14-95 23:59:30 Area BETA: 5 message(s)\r\n08-15-95 01:00:00 Scanning\r\n"
      "08-15-95 01:00:01 Scanning\r\n";
  put("HALDO.LOG", log);
  const char* when = "1995-08-15 10:00:00";
  ASSERT_EQ(run({"VANTOLE.CFG"}, when).exit_code, 0);
  const std::string import_bulletin = get("BLT1");
  EXPECT_NE(import_bulletin.find("conferences: @X0C242"), std::string::npos) << import_bulletin;
  RunOptions options;
  options.faketime = when;
  EXPECT_EQ(run_program(PELLIDOR_BINARY, {"HALDO.LOG"}, board.dir, options).exit_code, 1);
  EXPECT_EQ(get("HALDO.LOG"), log);
  ASSERT_EQ(run({"VANTOLE.CFG"}, when).exit_code, 0);
  EXPECT_EQ(get("BLT1"), import_bulletin);
}

// The bulletins' period runs through the log's last date, which only the
// export summary lines carry into a trimmed log. A log whose old days hold
// no area line but its kept first one, and no line of today, would end its
// period on the first day after a trim: it is left as it is.
TEST_F(CleanupTotals, APeriodThatWouldEndOnAnotherDayLeavesTheLog) {
  const std::string log = dos_lines({"12-01-26 08:00:00 Area GENERAL ... 3 messages",
                                     "12-10-26 08:00:00 Scanning", "12-17-26 08:00:00 Scanning"});
  put("HALDO.LOG", log);
  const std::vector<std::string> before = bulletins();
  EXPECT_NE(before[0].find("12-17-26"), std::string::npos) << before[0];
  EXPECT_EQ(trim().exit_code, 1);
  EXPECT_EQ(get("HALDO.LOG"), log);
  EXPECT_EQ(bulletins(), before);
}

// A first dated line that is an area line stays in the trimmed log and is
// counted there, once, by the status program; so is the first line of
// today.
TEST_F(CleanupTotals, AKeptFirstAreaLineIsCountedOnce) {
  make_log({"--seed", "6", "--conferences", "8"});
  put("HALDO.LOG", dos_lines({"12-01-26 00:00:01 Area GENERAL ... 5 messages",
                              "12-01-26 00:00:02 Area GENERAL: 4 messages"}) +
                       get("HALDO.LOG") +
                       dos_lines({"12-18-26 12:59:00 Area LATE ... 3 messages"}));
  const std::vector<std::string> before = bulletins();
  for (int trims = 1; trims <= 3; ++trims) {
    SCOPED_TRACE(trims);
    ASSERT_EQ(trim().exit_code, 0);
    EXPECT_NE(get("HALDO.LOG").find("\r\n12-01-26 00:00:01 Area GENERAL ... 5 messages\r\n"),
              std::string::npos);
    EXPECT_EQ(bulletins(), before);
  }
}

TEST_F(CleanupTotals, AKillAtAnyMomentLeavesAWholeLog) {
  make_log({"--seed", "9", "--runs-per-day", "600"});
  const std::string old_log = get("HALDO.LOG");
  const std::vector<std::string> expected = bulletins();
  ASSERT_EQ(trim().exit_code, 0);
  const std::string trimmed_log = get("HALDO.LOG");
  ASSERT_NE(trimmed_log, old_log);

  const std::vector<KillMoment> moments = kill_moments(
      {
          {{{"FAIL_CALL", "write"}, {"FAIL_PATH", "LOG.$$$"}, {"FAIL_NTH", "1"}}},
          {{{"FAIL_CALL", "write"}, {"FAIL_PATH", "LOG.$$$"}, {"FAIL_NTH", "2"}}},
          // Today's lines go out as whole blocks: two writes in all here;
          // the creation of the new log is a moment of its own.
          {{{"FAIL_CALL", "open"}, {"FAIL_PATH", "LOG.$$$"}}},
          {{{"FAIL_CALL", "fsync"}, {"FAIL_PATH", "LOG.$$$"}}},
          {{{"FAIL_CALL", "fsync"}, {"FAIL_PATH", "HALDO.LOG"}}},
          {{{"FAIL_CALL", "rename"}, {"FAIL_PATH", "HALDO.LOG"}}},
      },
      8, 40, 5);
  for (const KillMoment& moment : moments) {
    SCOPED_TRACE(describe(moment));
    put("HALDO.LOG", old_log);
    const ProgramRun killed = trim(killed_at(moment));
    if (!moment.at.empty()) {
      EXPECT_EQ(killed.exit_code, 128 + SIGKILL);
    }
    const std::string log = get("HALDO.LOG");
    EXPECT_TRUE(log == old_log || log == trimmed_log) << "log of " << log.size() << " bytes";
    // The next trim and status run give what they give without the kill.
    ASSERT_EQ(trim().exit_code, 0);
    EXPECT_EQ(bulletins(), expected);
  }
}

}  // namespace
