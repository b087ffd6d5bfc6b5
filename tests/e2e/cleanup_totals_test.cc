// What a trim must keep: the status program counts every message exactly
// once, before and after. On generated logs, vantole's bulletins of the log
// and of its trimmed version are the same byte for byte; and a trim killed
// at any moment leaves a whole log, and the runs after it give the same
// bulletins.
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

const char* kWhen = "2026-12-18 13:00:00";

class CleanupTotals : public StatusRun {
 protected:
  void SetUp() override {
    StatusRun::SetUp();
    put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  }

  void make_log(const std::vector<std::string>& options) {
    std::vector<std::string> args = {
        "--from",  "12-01-26", "--to",     "12-18-26",
        "--until", "13:00",    "--output", (board.dir / "HALDO.LOG").string()};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(run_program(build_path("mklog"), args, board.dir).exit_code, 0);
  }

  // What vantole's three bulletins of the log as it is now count: the
  // cells of the Import and Export bulletins in name order (conferences
  // whose names differ only in case may stand in either order), their
  // totals lines, and the Last-import bulletin.
  std::vector<std::string> bulletins() {
    const ProgramRun result = run({"VANTOLE.CFG"}, kWhen);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return {counted(get("BLT1")), counted(get("BLT2")), get("BLT3")};
  }

  // The cells of a PCB table bulletin, sorted, and its last three lines.
  static std::string counted(const std::string& bulletin) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < bulletin.size();) {
      const size_t end = bulletin.find("\r\n", start);
      lines.push_back(bulletin.substr(start, end - start));
      start = end + 2;
    }
    std::vector<std::string> cells;
    for (size_t k = 5; k + 4 < lines.size(); ++k) {
      // Each cell begins with White, "@X0F".
      for (size_t at = lines[k].find("@X0F"); at != std::string::npos;) {
        const size_t next = lines[k].find("@X0F", at + 4);
        std::string cell = lines[k].substr(at, next == std::string::npos ? next : next - at);
        while (!cell.empty() && cell.back() == ' ')
          cell.pop_back();
        cells.push_back(cell);
        at = next;
      }
    }
    std::sort(cells.begin(), cells.end());
    std::string text;
    for (const std::string& cell : cells)
      text += cell + "\n";
    for (size_t k = lines.size() > 3 ? lines.size() - 3 : 0; k < lines.size(); ++k)
      text += lines[k] + "\n";
    return text;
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
          {{{"FAIL_CALL", "write"}, {"FAIL_PATH", "LOG.$$$"}, {"FAIL_NTH", "3"}}},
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
