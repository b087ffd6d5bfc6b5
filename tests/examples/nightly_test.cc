// The example nightly run, examples/nightly.sh, with the programs installed
// in a bin directory of its own: a night without trouble says nothing, so
// that cron sends no mail and the journal gets no line; a night with
// trouble says so on standard error and in its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/status_board.h"
#include "support/command_path.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

class Nightly : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::canonical(make_temp_dir("nightly"));
    bin = root / "bin";
    board = root / "board";
    fs::create_directories(bin);
    fs::create_directory(board);
    for (const char* program : {VANTOLE_BINARY, PELLIDOR_BINARY})
      fs::copy_file(program, bin / fs::path(program).filename());
    fs::copy_file(std::string(SOURCE_DIR) + "/examples/nightly.sh", board / "nightly.sh");
    write_bytes(board / "VANTOLE.CFG", config_text("PCB", "BRIGHT"));
    write_bytes(board / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  }
  void TearDown() override { fs::remove_all(root); }

  // The script as cron starts it on the board's evening: standard output
  // and standard error together, as the mail cron sends would hold them.
  ProgramRun night() {
    RunOptions options;
    options.faketime = kToday;
    options.env = {{"PATH", bin.string() + ":" + command_path()},
                   {"BOARD", board.string()},
                   {"TOSSER", "true"}};
    options.standard_error = StandardError::kWithOutput;
    return run_program("/bin/sh", {(board / "nightly.sh").string()}, root, options);
  }

  fs::path root;
  fs::path bin;
  fs::path board;
};

TEST_F(Nightly, AGoodNightSaysNothing) {
  const ProgramRun result = night();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
  // It did its work: the bulletins, and the log trimmed to today's lines.
  expect_fixture("PCB/BLT1", read_bytes(board / "BLT1"));
  EXPECT_NE(read_bytes(board / "HALDO.LOG"), read_bytes(fixture_path("e2e/HALDO.LOG")));
}

TEST_F(Nightly, TroubleIsReported) {
  fs::remove(board / "HALDO.LOG");
  const ProgramRun result = night();
  EXPECT_EQ(result.exit_code, 1);
  // The program's reason, then the script's word.
  EXPECT_EQ(result.output,
            "vantole: cannot read HALDO.LOG: No such file or directory\n"
            "nightly: vantole stopped, see VANTOLE.ERR\n");
  EXPECT_NE(read_bytes(board / "VANTOLE.ERR").find("Unable to locate HALDO.LOG"),
            std::string::npos);
}

}  // namespace
