// The benchmark script in its quick mode, on a small generated log: it
// generates the log, runs both programs and their yardsticks once each and
// prints every row of the table and the awk tally's check. What is timed
// is not judged here; the test keeps the harness from rotting while the
// programs change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/commands.h"
#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

// The table row of the log `label` that names `what`, or "".
std::string row(const std::vector<std::string>& lines, const std::string& label,
                const std::string& what) {
  for (const std::string& line : lines) {
    if (line.rfind(label + " ", 0) == 0 && line.find(" " + what + " ") != std::string::npos)
      return line;
  }
  return "";
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(BenchScript, QuickRunPrintsEveryRowAndTheTallyCheck) {
  fs::path work = make_temp_dir("vantole-bench");
  RunOptions options;
  options.env = {{"BENCH_SIZES", "200K:40"}};
  options.timeout_seconds = 30;
  ProgramRun run = run_shell(
      std::string(SOURCE_DIR) + "/scripts/bench --quick " + BUILD_DIR + " " + work.string(), work,
      options);
  ASSERT_EQ(run.exit_code, 0) << run.output;

  std::vector<std::string> lines = output_lines(run.output);
  for (const char* what :
       {"daily run / two wc -l passes", "the same on one core", "awk tally / daily run",
        "rollover / cp + zip -9", "trim / cp to a new name + mv",
        "terminal run - 1.5 s pauses / file", "line reader / wc -l", "peak memory, daily run",
        "peak memory, rollover", "peak memory, trim"}) {
    std::string found = row(lines, "200K:40", what);
    EXPECT_TRUE(ends_with(found, " met")) << what << " in:\n" << run.output;
  }
  // Every figure comes with the command behind it.
  for (const char* command : {"A: cd 200K:40/daily && faketime '2027-01-",
                              "A: cd 200K:40/rollover && faketime '2027-02-01",
                              "A: cd 200K:40/trim && faketime '2027-01-", "./pellidor HALDO.LOG",
                              "B: wc -l <logs/mail-200K-40.log >/dev/null && wc -l",
                              "zip -9 -q VT020127.ZIP HALDO.LOG"}) {
    EXPECT_NE(run.output.find(command), std::string::npos) << command << " in:\n" << run.output;
  }
  EXPECT_NE(run.output.find("awk tally check (200K:40): import month "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(": equal to the bulletins' totals"), std::string::npos) << run.output;
  // The log is generated once and kept for the next run.
  EXPECT_TRUE(fs::exists(work / "logs/mail-200K-40.log"));
  EXPECT_TRUE(fs::exists(work / "200K:40/rollover/VT020127.ZIP"));

  std::error_code ignored;
  fs::remove_all(work, ignored);
}

// The viewer's rows, in quick mode on a bulletin of 64 KiB: its time
// against cat and iconv, and its peak memory within the bound.
TEST(BenchScript, QuickRunHasTheViewerRows) {
  fs::path work = make_temp_dir("vantole-bench-viewer");
  RunOptions options;
  options.env = {{"BENCH_SIZES", "20K:10"}, {"BENCH_VIEWER_SIZE", "64K"}};
  options.timeout_seconds = 30;
  ProgramRun run = run_shell(
      std::string(SOURCE_DIR) + "/scripts/bench --quick " + BUILD_DIR + " " + work.string(), work,
      options);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::vector<std::string> lines = output_lines(run.output);
  for (const char* what : {"lumivard to UTF-8 / cat", "lumivard to UTF-8 / iconv"})
    EXPECT_NE(row(lines, "64K", what), "") << what << " in:\n" << run.output;
  EXPECT_TRUE(ends_with(row(lines, "64K", "peak memory, lumivard"), " met")) << run.output;
  EXPECT_NE(run.output.find("B: iconv -f CP437 -t UTF-8 logs/bulletin-64K.pcb >/dev/null"),
            std::string::npos)
      << run.output;
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
