#include "status/bulletin_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fstream>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// A bulletin path that would overwrite a file the run needs says so in the
// outcome, with the record's message and the reason for standard error;
// any other path lets the run go on. The error files are guarded by the
// names the driver gives them.
TEST(BulletinPathsTest, APathOverAFileTheRunNeedsTerminatesTheRun) {
  const fs::path dir = make_temp_dir("bulletin-paths");
  const std::string log_dir = dir.string() + "/";
  const GuardedFiles guarded{log_dir + "HALDO.LOG",   log_dir,
                             log_dir + "VANTOLE.CFG", log_dir + "VANTOLE.LUP",
                             log_dir + "RIME.TOT",    {log_dir + "BIN/VANTOLE.ERR", "VANTOLE.ERR"}};
  const struct Case {
    std::string bulletin;
    std::string message;  // empty: the run goes on
    std::string reason;
  } cases[] = {
      {log_dir + "BLT1", "", ""},
      {log_dir + "haldo.log", "haldo.log would overwrite HALDO.LOG",
       "bulletin " + log_dir + "haldo.log would overwrite HALDO.LOG, which the run needs"},
      {log_dir + "BIN/VANTOLE.ERR", "VANTOLE.ERR would overwrite VANTOLE.ERR",
       "bulletin " + log_dir + "BIN/VANTOLE.ERR would overwrite VANTOLE.ERR, which the run needs"},
      {log_dir + "RIME.TOT", "RIME.TOT would overwrite RIME.TOT",
       "bulletin " + log_dir + "RIME.TOT would overwrite RIME.TOT, which the run needs"},
      {log_dir + "MAIL.$$$", "MAIL.$$$ would overwrite MAIL.$$$",
       "bulletin " + log_dir + "MAIL.$$$ would overwrite MAIL.$$$, a file of the log's directory"},
      {log_dir + "VT020194.L07", "VT020194.L07 would overwrite VT020194.L07",
       "bulletin " + log_dir +
           "VT020194.L07 would overwrite VT020194.L07, a file of the log's directory"},
      {log_dir + "VT020194.L00", "", ""},
  };
  fs::create_directories(dir / "BIN");
  for (const char* name : {"HALDO.LOG", "VANTOLE.CFG", "RIME.TOT", "BIN/VANTOLE.ERR"})
    std::ofstream(dir / name) << "kept\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bulletin);
    const StepOutcome outcome = check_bulletin_path(guarded, c.bulletin);
    EXPECT_TRUE(outcome.notes.empty());
    if (c.message.empty()) {
      EXPECT_EQ(outcome.ending, RunEnding::kGoesOn);
      continue;
    }
    EXPECT_EQ(outcome.ending, RunEnding::kTerminate);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_FALSE(outcome.failed_call);
  }
  fs::remove_all(dir);
}

}  // namespace
