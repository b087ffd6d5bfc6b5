// The benchmark script in its quick mode, on a small generated log: it
// generates the logs, runs both programs and their yardsticks once each on
// every column of cores and prints every row of the table with a verdict in
// each of its columns, the awk tally's check, the build it measured and the
// commands behind the figures. What is timed is not judged here; the test
// keeps the harness from rotting while the programs change. It runs with a
// PATH that has no faketime command: the script sets the programs' clock by
// preloading libfaketime itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_path.h"
#include "support/commands.h"
#include "support/emulator.h"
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

// How often `part` occurs in `text`.
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(BenchScript, QuickRunPrintsEveryRowInEveryColumnAndTheTallyCheck) {
  fs::path work = make_temp_dir("vantole-bench");
  fs::path commands = work / "commands";
  fs::create_directories(commands);
  link_host_commands(commands, kHostCommandDirs);
  fs::remove(commands / "faketime");
  RunOptions options;
  options.env = {{"BENCH_SIZES", "200K:40"}, {"PATH", commands.string()}};
  options.timeout_seconds = 60;
  ProgramRun run = run_shell(
      std::string(SOURCE_DIR) + "/scripts/bench --quick " + BUILD_DIR + " " + work.string(), work,
      options);
  ASSERT_EQ(run.exit_code, 0) << run.output;

  std::vector<std::string> lines = output_lines(run.output);
  // The columns: one core, two and all, as many as the test may use.
  const std::string heading = row(lines, "size", "row");
  const int columns = occurrences(heading, " core");
  ASSERT_GE(columns, 1) << run.output;
  ASSERT_LE(columns, 3) << run.output;
  EXPECT_NE(heading.find(" 1 core"), std::string::npos) << run.output;

  struct Row {
    const char* what;
    bool every_column;  // else on all the cores alone
  };
  const Row rows[] = {
      {"daily run / two wc -l passes", true},
      {"awk tally / daily run", true},
      {"rollover / cp + zip -9", true},
      {"archive size / zip -9's", true},
      {"trim / cp + sync of the copy + mv", true},
      {"/ the same", true},  // the old-days trim
      {"terminal run - 1.5 s pauses / file", false},
      {"line reader / wc -l", false},
      {"peak memory, daily run", true},
      {"peak memory, terminal run", false},
      {"peak memory, rollover", true},
      {"peak memory, trim", true},
      {"peak memory, old-days trim", true},
  };
  for (const Row& r : rows) {
    const std::string found = row(lines, "200K:40", r.what);
    EXPECT_EQ(occurrences(found, " met"), r.every_column ? columns : 1) << r.what << " in:\n"
                                                                        << run.output;
  }
  EXPECT_EQ(occurrences(row(lines, "200K:40", "one-read fallbacks, daily runs"), " 0 of 1 met"),
            columns)
      << run.output;
  // zip -9 packs the same bytes of log as the rollover's archive holds.
  EXPECT_EQ(run.output.find("DIFFER"), std::string::npos) << run.output;

  // Every figure comes with the command behind it.
  for (const char* command :
       {"A: cd 200K:40/daily && LD_PRELOAD=$FAKETIME_LIBRARY FAKETIME='@2027-01-",
        "A: cd 200K:40/rollover && LD_PRELOAD=$FAKETIME_LIBRARY FAKETIME='@2027-02-01",
        "A: cd 200K:40/trim && LD_PRELOAD=$FAKETIME_LIBRARY FAKETIME='@2027-01-",
        "A: cd 200K:40/old-days && LD_PRELOAD=$FAKETIME_LIBRARY FAKETIME='@2027-01-31 ",
        "./pellidor HALDO.LOG",
        "B: cd 200K:40/copy && cp HALDO.LOG HALDO.NEW && sync HALDO.NEW && mv HALDO.NEW HALDO.LOG",
        "B: wc -l <logs/mail-200K-40.log >/dev/null && wc -l",
        "zip -9 -q VT020127.ZIP HALDO.LOG"}) {
    EXPECT_NE(run.output.find(command), std::string::npos) << command << " in:\n" << run.output;
  }
  EXPECT_NE(run.output.find("awk tally check (200K:40): import month "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(": equal to the bulletins' totals"), std::string::npos) << run.output;
  // The build measured, and that the tests' build checks its invariants.
  EXPECT_NE(run.output.find(std::string("Build ") + BUILD_DIR + ": "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(", asserts on (invariant checks"), std::string::npos) << run.output;
  // The logs are generated once and kept for the next run.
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
  const std::string memory = row(lines, "64K", "peak memory, lumivard");
  // Under qemu-user the peak is the emulator's (its heap and code cache),
  // not the program's: the row is there, its verdict says nothing.
  if (!kUnderEmulator)
    EXPECT_NE(memory.find(" < 16 met"), std::string::npos) << run.output;
  else
    EXPECT_NE(memory, "") << run.output;
  EXPECT_NE(run.output.find("B: iconv -f CP437 -t UTF-8 logs/bulletin-64K.pcb >/dev/null"),
            std::string::npos)
      << run.output;
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
