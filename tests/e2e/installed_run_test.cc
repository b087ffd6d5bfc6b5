// Both programs installed into a bin directory of a temporary prefix, run
// from a board directory elsewhere with the prefix's bin first on PATH, as
// a sysop's nightly batch run does: the VANTOLE variable names the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/command_path.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

class InstalledRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::canonical(make_temp_dir("installed"));
    bin = root / "prefix" / "bin";
    board = root / "board";
    fs::create_directories(bin);
    fs::create_directory(board);
    const ProgramRun install =
        run_program("install", {"-m", "755", VANTOLE_BINARY, PELLIDOR_BINARY, bin.string()}, root);
    ASSERT_EQ(install.exit_code, 0);
    write_bytes(board / "VANTOLE.CFG", config_text("PCB", "BRIGHT"));
    write_bytes(board / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  }
  void TearDown() override { fs::remove_all(root); }

  // The options of a run on the board's evening, the installed programs
  // first on PATH, the board in VANTOLE unless `with_variable` is false.
  RunOptions options(bool with_variable = true) {
    RunOptions options;
    options.faketime = kToday;
    options.env = {{"PATH", bin.string() + ":" + command_path()}};
    if (with_variable)
      options.env.emplace_back("VANTOLE", board.string());
    options.standard_error = StandardError::kCaptured;
    return options;
  }

  ProgramRun vantole(const std::vector<std::string>& args, const RunOptions& options) {
    return run_program((bin / "vantole").string(), args, board, options);
  }

  std::string in_board(const std::string& name) { return read_bytes(board / name); }

  fs::path root;
  fs::path bin;
  fs::path board;
};

// The nightly run of an installed program: configuration, log, bulletins
// and records all in the board's directory, as for a board that keeps the
// executable beside them.
TEST_F(InstalledRun, TheVantoleVariableNamesTheBoard) {
  const ProgramRun result = vantole({"VANTOLE.CFG"}, options());
  EXPECT_EQ(result.exit_code, 0);
  expect_fixture("PCB/BLT1", in_board("BLT1"));
  expect_fixture("PCB/BLT2", in_board("BLT2"));
  expect_fixture("PCB/BLT3", in_board("BLT3"));
  expect_fixture("PCB/VANTOLE.ERR", in_board("VANTOLE.ERR"));
  expect_fixture("PCB/screen.txt", result.output);
  EXPECT_FALSE(file_exists(bin / "VANTOLE.ERR"));
  EXPECT_EQ(result.errors, "");
}

// The variable names one directory: the one of that very name, not a
// sibling whose name differs only in case. (Here the sibling holds a
// configuration the run could not go on with.)
TEST_F(InstalledRun, TheVantoleVariableNamesTheDirectoryAsWritten) {
  const fs::path lower = root / "x" / "board";
  const fs::path upper = root / "x" / "BOARD";
  fs::create_directories(lower);
  fs::create_directories(upper);
  write_bytes(lower / "VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  write_bytes(lower / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  write_bytes(upper / "VANTOLE.CFG", dos_lines({"Another Board", "x"}));
  RunOptions with_lower = options(false);
  with_lower.env.emplace_back("VANTOLE", lower.string());
  const ProgramRun result =
      run_program((bin / "vantole").string(), {"VANTOLE.CFG"}, lower, with_lower);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  expect_fixture("PCB/BLT1", read_bytes(lower / "BLT1"));
  expect_fixture("PCB/VANTOLE.ERR", read_bytes(lower / "VANTOLE.ERR"));
  EXPECT_EQ(fs::directory_iterator(upper)->path().filename(), "VANTOLE.CFG");
  EXPECT_EQ(std::distance(fs::directory_iterator(upper), fs::directory_iterator()), 1);
}

// Every file below the prefix, with a digest of its bytes: what a run must
// not change.
std::map<std::string, size_t> prefix_files(const fs::path& prefix) {
  std::map<std::string, size_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    files[entry.path().string()] =
        entry.is_regular_file() ? std::hash<std::string>{}(read_bytes(entry.path())) : 0;
  }
  return files;
}

// Without the variable, run from the board's directory as a sysop would
// (`cd /srv/bbs && vantole VANTOLE.CFG`): the board is the current
// directory, which holds the configuration. With the configuration absent
// the usage screen's record goes there too. Nothing is ever written beside
// the installed programs.
TEST_F(InstalledRun, WithoutTheVariableTheBoardIsWhereTheProgramRuns) {
  const std::map<std::string, size_t> installed = prefix_files(root / "prefix");
  const ProgramRun result = vantole({"VANTOLE.CFG"}, options(false));
  EXPECT_EQ(result.exit_code, 0) << result.output;
  expect_fixture("PCB/BLT1", in_board("BLT1"));
  expect_fixture("PCB/VANTOLE.ERR", in_board("VANTOLE.ERR"));
  EXPECT_EQ(prefix_files(root / "prefix"), installed);

  fs::remove(board / "VANTOLE.ERR");
  fs::remove(board / "VANTOLE.CFG");
  const ProgramRun missing = vantole({"VANTOLE.CFG"}, options(false));
  EXPECT_EQ(missing.exit_code, 1);
  expect_fixture("failures/config_missing/screen.txt", missing.output);
  EXPECT_EQ(
      in_board("VANTOLE.ERR"),
      dos_lines({std::string(62, '*'), "Error on: 12-22-26 - 09:30p", "Network Name Unknown!",
                 "Command line/configuration option error", "Command Line: VANTOLE VANTOLE.CFG",
                 "File not found: VANTOLE.CFG! Is this a valid configuration file?",
                 std::string(62, '*')}));
  EXPECT_EQ(prefix_files(root / "prefix"), installed);
}

// An error file that cannot be written is named on standard error with the
// host's reason, after the screen: cron mail then says why, not only the
// code. (A directory in its place fails for every user, root included.)
// The failure whose record it was to hold has its line before it; here the
// record was a note of the run (no networks list), which has none.
TEST_F(InstalledRun, AnUnwritableErrorFileIsNamedOnStandardError) {
  // A board kept beside the installed executable: its configuration there.
  fs::rename(board / "VANTOLE.CFG", bin / "VANTOLE.CFG");
  fs::create_directory(bin / "VANTOLE.ERR");
  const ProgramRun result = vantole({"VANTOLE.CFG"}, options(false));
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.errors,
            "vantole: cannot write " + (bin / "VANTOLE.ERR").string() + ": Is a directory\n");
  // The abnormal end's own record goes to the current directory, as always.
  EXPECT_TRUE(file_exists(board / "VANTOLE.ERR"));
}

TEST_F(InstalledRun, PellidorNamesAnUnwritableErrorFileToo) {
  fs::create_directory(board / "PELLIDOR.ERR");
  const ProgramRun result =
      run_program((bin / "pellidor").string(), {"NO-SUCH.LOG", "0"}, board, options());
  EXPECT_NE(result.exit_code, 0);
  EXPECT_EQ(result.errors,
            "pellidor: cannot read NO-SUCH.LOG: No such file or directory\n"
            "pellidor: cannot write PELLIDOR.ERR: Is a directory\n");
}

}  // namespace
