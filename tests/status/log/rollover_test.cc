#include "status/log/rollover.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// The archive's base: the log's directory, "VT", the month, day and year.
TEST(RolloverTest, ArchiveBase) {
  EXPECT_EQ(archive_base("C:\\MAIL\\", "02-01-94"), "C:\\MAIL\\VT020194");
  EXPECT_EQ(archive_base("", "12-31-26"), "VT123126");
}

// A log in a temporary directory whose archiver cannot be started: COMSPEC
// names a program that is not there.
class ArchiveOldLogTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("rollover");
    const char* old = ::getenv("COMSPEC");
    saved_comspec = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("COMSPEC", (dir / "no-such-program").c_str(), 1);
    open_model_console(console, 25, 1, TerminalInfo{});
  }
  void TearDown() override {
    if (saved_comspec) {
      ::setenv("COMSPEC", saved_comspec->c_str(), 1);
    } else {
      ::unsetenv("COMSPEC");
    }
    fs::remove_all(dir);
  }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
  std::optional<std::string> saved_comspec;
  Console console;
};

// An old log that cannot be archived is kept under the first free name and
// both are noted, in that order, for the driver to record; when no name is
// free the run terminates, the old log still in its place. Nothing is
// recorded by the step itself.
TEST_F(ArchiveOldLogTest, AnOldLogThatCannotBeArchivedIsKeptAndNoted) {
  std::vector<std::string> all_taken = {"VT020194.LOG"};
  for (int k = 1; k <= 99; ++k)
    all_taken.push_back("VT020194.L" + std::string(k < 10 ? "0" : "") + std::to_string(k));
  const struct Case {
    const char* what;
    std::vector<std::string> taken;
    const char* kept;  // nullptr: not kept
  } cases[] = {
      {"no name taken", {}, "VT020194.LOG"},
      {"the .LOG taken", {"VT020194.LOG"}, "VT020194.L01"},
      {"every name taken", all_taken, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      fs::remove(entry.path());
    for (const std::string& name : c.taken)
      put(name, "taken\r\n");
    put("HALDO.LOG", "01-28-94 10:00:00 Start\r\n");
    const std::string log_dir = dir.string() + "/";
    const std::string log_path = log_dir + "HALDO.LOG";
    MonthTurn turn;
    turn.log_path = log_path;
    turn.log_dir = log_dir;
    Rollover rollover;
    rollover.base = archive_base(log_dir, "02-01-94");
    const StepOutcome outcome = archive_old_log({console, 1, "02-01-94"}, turn, rollover);
    const std::string not_archived = "Unable to perform archive procedure on " + log_path;
    if (c.kept) {
      EXPECT_EQ(outcome.ending, RunEnding::kGoesOn);
      EXPECT_EQ(outcome.notes,
                (std::vector<std::string>{not_archived, "Old log kept as " + log_dir + c.kept}));
      EXPECT_EQ(get(c.kept), "01-28-94 10:00:00 Start\r\n");
    } else {
      EXPECT_EQ(outcome.ending, RunEnding::kTerminate);
      EXPECT_EQ(outcome.notes, std::vector<std::string>{not_archived});
      EXPECT_EQ(outcome.message, "Unable to keep the old log as " + rollover.base);
      EXPECT_EQ(outcome.reason, "cannot keep the old log: " + rollover.base + ".LOG and " +
                                    rollover.base + ".L01 to .L99 all exist");
    }
    EXPECT_EQ(get("HALDO.LOG"), "01-28-94 10:00:00 Start\r\n");
    EXPECT_FALSE(fs::exists(dir / "VANTOLE.ERR"));
  }
}

}  // namespace
