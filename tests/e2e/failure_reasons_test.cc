// Why a run failed, on standard error: build/vantole and build/pellidor on
// boards set up wrong, each run's standard error compared byte for byte with
// the one line its failure gets, and nothing from a clean run.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// A trim's day: old days and today, so a clean run trims.
const char* const kTrimDay = "2026-12-18 13:00:00";

std::string trim_log() {
  return dos_lines({"12-17-26 08:00:00 Tossing mail", "12-17-26 08:00:01 Area OLD ... 5 messages",
                    "12-18-26 08:00:00 Tossing mail",
                    "12-18-26 08:00:01 Area TODAY ... 2 messages"});
}

// The configuration of the Lantern Room board with one line changed
// (1-based), the mail log the fixture's.
std::string config_with(int line, const std::string& value) {
  std::vector<std::string> lines = {"The Lantern Room BBS",
                                    "unused second line",
                                    "Rime",
                                    "HALDO.LOG",
                                    "BLT1",
                                    "BLT2",
                                    "BLT3",
                                    "PCB",
                                    "BRIGHT"};
  lines[static_cast<size_t>(line - 1)] = value;
  return dos_lines(lines);
}

class FailureReasons : public StatusRun {
 protected:
  // Everything but the program's link, for a case of its own.
  void clear_board() {
    for (const auto& entry : fs::directory_iterator(board.dir)) {
      if (entry.path().filename() != "vantole")
        fs::remove_all(entry.path());
    }
  }
};

// True when one row of the screen's transcript is `row`, whole.
bool shows_row(const std::string& transcript, const std::string& row) {
  size_t start = 0;
  while (start < transcript.size()) {
    const size_t end = std::min(transcript.find('\n', start), transcript.size());
    if (transcript.compare(start, end - start, row) == 0 && end - start == row.size())
      return true;
    start = end + 1;
  }
  return false;
}

// The lock another run holds: flock on the directory, as the programs take
// it; closing the descriptor releases it.
int hold_lock(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX), 0);
  return fd;
}

// Each wrong set-up ends with its code and one line on standard error that
// names the program, the file or the configuration line, and why; the
// record and the screen keep their texts. A clean run writes nothing there.
TEST_F(FailureReasons, EachFailureSaysWhyInOneLine) {
  const std::string log = read_bytes(fixture_path("e2e/HALDO.LOG"));
  const struct {
    const char* what;
    bool cleanup;  // pellidor HALDO.LOG on the trim's day, rather than vantole
    std::function<void(const fs::path&)> set_up;  // in the board's directory
    Settings fail_calls;
    bool locked;  // another run holds the board's lock
    int exit_code;
    std::string errors;
    std::string screen_line;  // a whole row the screen shows, when not empty
  } cases[] = {
      {"a bulletin in a missing directory",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(5, "NOSUCH/BLT1"));
         write_bytes(dir / "HALDO.LOG", log);
       },
       {},
       false,
       1,
       "vantole: cannot create NOSUCH/BLT1: No such file or directory\n",
       // Nothing of the progress that stood on the row before.
       "   Unable to open NOSUCH/BLT1"},
      {"a bulletin in a directory it may not write",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(5, "PCB/BLT1"));
         write_bytes(dir / "HALDO.LOG", log);
         fs::create_directory(dir / "PCB");
       },
       {{"FAIL_CALL", "open"}, {"FAIL_OPEN", "write"}, {"FAIL_PATH", "PCB/"}, {"FAIL_ERRNO", "13"}},
       false,
       1,
       "vantole: cannot create PCB/BLT1: Permission denied\n",
       "   Unable to open PCB/BLT1"},
      {"a log that is a directory",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(4, "HALDO.LOG"));
         fs::create_directory(dir / "HALDO.LOG");
       },
       {},
       false,
       5,
       "vantole: cannot read HALDO.LOG: Is a directory\n",
       "Error: 5"},
      {"a display format of another program",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(8, "html"));
         write_bytes(dir / "HALDO.LOG", log);
       },
       {},
       false,
       1,
       "vantole: VANTOLE.CFG line 8: display format \"HTML\" is not one of PCB, PCB2, ANSI, "
       "ANSI2, ASCII, ASCII2\n",
       {}},
      {"a display format with a trailing blank",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(8, "ANSI "));
         write_bytes(dir / "HALDO.LOG", log);
       },
       {},
       false,
       1,
       "vantole: VANTOLE.CFG line 8: display format \"ANSI \" is not one of PCB, PCB2, ANSI, "
       "ANSI2, ASCII, ASCII2\n",
       {}},
      {"a log on a drive without a mapping",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(4, "C:\\MAIL\\HALDO.LOG"));
         write_bytes(dir / "HALDO.LOG", log);
       },
       {},
       false,
       1,
       "vantole: C:\\MAIL\\HALDO.LOG: drive C: is not mapped (set DOS_DRIVE_C)\n",
       "   Unable to locate C:\\MAIL\\HALDO.LOG"},
      {"a missing log",
       false,
       [&](const fs::path& dir) { write_bytes(dir / "VANTOLE.CFG", config_with(4, "haldo.log")); },
       {},
       false,
       1,
       "vantole: cannot read HALDO.LOG: No such file or directory\n",
       "   Unable to locate HALDO.LOG"},
      {"a full disk under a bulletin",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(9, "NORMAL"));
         write_bytes(dir / "HALDO.LOG", log);
       },
       {{"FAIL_CALL", "write"}, {"FAIL_PATH", "BLT2"}, {"FAIL_ERRNO", "28"}},
       false,
       101,
       "vantole: cannot write BLT2: No space left on device\n",
       "Error: 101"},
      {"the lock held by another run",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(4, "HALDO.LOG"));
         write_bytes(dir / "HALDO.LOG", log);
       },
       {},
       true,
       1,
       "vantole: HALDO.LOG is in use by another run\n",
       "   HALDO.LOG is in use by another run"},
      {"an empty log to trim",
       true,
       [&](const fs::path& dir) { write_bytes(dir / "HALDO.LOG", ""); },
       {},
       false,
       1,
       "pellidor: HALDO.LOG is empty\n",
       "   Could Not get log file size"},
      {"a log to trim that is not there",
       true,
       [](const fs::path&) {},
       {},
       false,
       1,
       "pellidor: cannot read HALDO.LOG: No such file or directory\n",
       {}},
      {"a log to trim with the lock held by another run",
       true,
       [&](const fs::path& dir) { write_bytes(dir / "HALDO.LOG", trim_log()); },
       {},
       true,
       1,
       "pellidor: HALDO.LOG is in use by another run\n",
       "   HALDO.LOG is in use by another run"},
      {"a clean run",
       false,
       [&](const fs::path& dir) {
         write_bytes(dir / "VANTOLE.CFG", config_with(9, "NORMAL"));
         write_bytes(dir / "HALDO.LOG", log);
       },
       {},
       false,
       0,
       "",
       {}},
      {"a clean trim",
       true,
       [&](const fs::path& dir) { write_bytes(dir / "HALDO.LOG", trim_log()); },
       {},
       false,
       0,
       "",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_board();
    c.set_up(board.dir);
    RunOptions options;
    options.standard_error = StandardError::kCaptured;
    options.fail_calls = c.fail_calls;
    std::string when = c.cleanup ? kTrimDay : kToday;
    if (c.locked) {
      // The clock runs a hundred times as fast, so the minute's wait for
      // the lock passes in 0.6 s.
      when += " x100";
      options.env = {{"FAKETIME_DONT_FAKE_MONOTONIC", "0"}};
    }
    const int other_run = c.locked ? hold_lock(board.dir) : -1;
    options.faketime = when;
    const ProgramRun result = c.cleanup
                                  ? run_program(PELLIDOR_BINARY, {"haldo.log"}, board.dir, options)
                                  : run_vantole(board, {"VANTOLE.CFG"}, options);
    if (other_run >= 0)
      ::close(other_run);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
    EXPECT_EQ(result.errors, c.errors);
    if (!c.screen_line.empty()) {
      EXPECT_TRUE(shows_row(result.output, c.screen_line)) << result.output;
    }
  }
}

// A configuration that opens but cannot be read while its encoding is told
// (EIO here) ends the run with 100, and the line names the configuration:
// the read is noted like every other read of it.
TEST_F(FailureReasons, AFailedReadOfTheConfigurationNamesIt) {
  write_bytes(board.dir / "VANTOLE.CFG", config_with(9, "NORMAL"));
  write_bytes(board.dir / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  RunOptions options;
  options.standard_error = StandardError::kCaptured;
  options.fail_calls = {{"FAIL_CALL", "pread"}, {"FAIL_PATH", "VANTOLE.CFG"}};
  options.faketime = kToday;
  const ProgramRun result = run_vantole(board, {"VANTOLE.CFG"}, options);
  EXPECT_EQ(result.exit_code, 100) << result.output;
  EXPECT_EQ(result.errors, "vantole: cannot read " +
                               (fs::canonical(board.dir) / "VANTOLE.CFG").string() +
                               ": Input/output error\n");
}

}  // namespace
