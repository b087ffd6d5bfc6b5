// Runs of build/vantole and build/pellidor whose log, configuration or
// networks list is no regular file: a FIFO that nobody writes to (opening
// it would wait for a writer) or a link to /dev/zero (bytes without end).
// Each is a file that cannot be opened, refused at once: every run ends
// within the few seconds it is given, with the code and the record of a
// file that cannot be opened. A bulletin that is a FIFO is waited for, until
// a break.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

// A run that waits is killed after this long (exit code 137).
constexpr int kSecondsGiven = 3;

struct SpecialFile {
  const char* what;
  std::function<void(const fs::path&)> make;
};

const SpecialFile kSpecialFiles[] = {
    {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
};

RunOptions given_seconds() {
  RunOptions options;
  options.timeout_seconds = kSecondsGiven;
  return options;
}

class NotRegularForStatus : public StatusRun {
 protected:
  void SetUp() override {
    StatusRun::SetUp();
    put("BLT1", kOldImport);
    put("BLT2", kOldExport);
  }
  void replace(const std::string& name, const SpecialFile& special) {
    fs::remove(board.dir / name);
    special.make(board.dir / name);
  }

  const std::string kOldImport = "yesterday's import bulletin\r\n";
  const std::string kOldExport = "yesterday's export bulletin\r\n";
};

// A log that is not a regular file is no missing log: the run ends through
// the exit handler with access denied (5), after the configuration's own
// record, and the bulletins stay.
TEST_F(NotRegularForStatus, ALogEndsTheRunWithAccessDenied) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.what);
    replace("HALDO.LOG", special);
    fs::remove(board.dir / "VANTOLE.ERR");
    const ProgramRun result = run({"VANTOLE.CFG"}, kToday, given_seconds());
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_NE(result.output.find("Abnormal Exit"), std::string::npos) << result.output;
    EXPECT_EQ(get("VANTOLE.ERR"),
              dos_lines({std::string(62, '*'), "Error on: 12-22-26 - 09:30p", "Rime",
                         "NetIndex not found in VANTOLE.CFG", "Command Line: VANTOLE VANTOLE.CFG",
                         "Vital! Check contents of VANTOLE.CFG for valid entries!",
                         std::string(62, '*'), "HALDO.LOG", "Termination Error: 12-22-26 - 09:30p",
                         "Program Error: 5", "This information should be reported to author",
                         "with as much detail as is possible...", "CFG: VANTOLE.CFG Log: HALDO.LOG",
                         std::string(62, '*')}))
        << get("VANTOLE.ERR");
    EXPECT_EQ(get("BLT1"), kOldImport);
    EXPECT_EQ(get("BLT2"), kOldExport);
  }
}

// A configuration that is not a regular file shows the usage screen and
// records "File not found", as a missing one does: the same screen and
// record, byte for byte (the record's own test of the argument does not
// wait either).
TEST_F(NotRegularForStatus, AConfigurationShowsTheUsageScreen) {
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.what);
    replace("missing.cfg", special);
    fs::remove(board.dir / "VANTOLE.ERR");
    const ProgramRun result = run({"missing.cfg"}, kToday, given_seconds());
    EXPECT_EQ(result.exit_code, 1);
    expect_fixture("failures/config_missing/VANTOLE.ERR", get("VANTOLE.ERR"));
    expect_fixture("failures/config_missing/screen.txt", result.output);
    EXPECT_EQ(get("BLT1"), kOldImport);
  }
}

// A networks list that is not a regular file is one that cannot be opened:
// recorded in each pass, and the run goes on to its end.
TEST_F(NotRegularForStatus, ANetworksListIsRecordedAndTheRunGoesOn) {
  put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "PCB", "BRIGHT", "NETS.LST"}));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.what);
    replace("NETS.LST", special);
    fs::remove(board.dir / "VANTOLE.ERR");
    const ProgramRun result = run({"VANTOLE.CFG"}, kToday, given_seconds());
    EXPECT_EQ(result.exit_code, 0);
    const std::string records = get("VANTOLE.ERR");
    const std::string record = "\r\nUnable to open NETS.LST\r\n";
    const size_t first = records.find(record);
    ASSERT_NE(first, std::string::npos) << records;
    EXPECT_NE(records.find(record, first + 1), std::string::npos) << records;
    expect_fixture("PCB/BLT1", get("BLT1"));
    expect_fixture("PCB/BLT2", get("BLT2"));
  }
}

// A bulletin that is a FIFO is written to directly, once a reader opens it;
// until then the run waits, and a break ends the wait and the run with 255
// and its record. The Export bulletin stays as it was.
TEST_F(NotRegularForStatus, ABreakEndsTheWaitForAFifoBulletinsReader) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove(board.dir / "BLT1");
    ASSERT_EQ(::mkfifo((board.dir / "BLT1").c_str(), 0600), 0);
    fs::remove(board.dir / "VANTOLE.ERR");
    RunOptions options = given_seconds();
    options.while_running = [signal](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(pid, signal);
    };
    const ProgramRun result = run({"VANTOLE.CFG"}, kToday, options);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.output.find("User Termination"), std::string::npos) << result.output;
    EXPECT_NE(get("VANTOLE.ERR")
                  .find("HALDO.LOG\r\nTermination Error: 12-22-26 - 09:30p\r\n"
                        "User Termination\r\n"),
              std::string::npos)
        << get("VANTOLE.ERR");
    EXPECT_EQ(get("BLT2"), kOldExport);
  }
}

// pellidor's log that is not a regular file shows the usage screen, as a
// log that is not there does: the same screen and record, byte for byte.
TEST(NotRegularForCleanup, ALogShowsTheUsageScreen) {
  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.what);
    const fs::path dir = make_temp_dir("pellidor-special");
    fs::create_directories(dir / "drive_c" / "bbs");
    special.make(dir / "drive_c" / "bbs" / "missing.log");
    RunOptions options = given_seconds();
    options.faketime = "1995-08-15 14:03:22";
    options.env = {{"DOS_DRIVE_C", (dir / "drive_c").string()}};
    const ProgramRun result = run_program(PELLIDOR_BINARY, {"c:\\bbs\\missing.log"}, dir, options);
    EXPECT_EQ(result.exit_code, 1);
    expect_fixture("cleanup/usage_missing_log/PELLIDOR.ERR", read_bytes(dir / "PELLIDOR.ERR"));
    expect_fixture("cleanup/usage_missing_log/screen.txt", result.output);
    EXPECT_FALSE(file_exists(dir / "drive_c" / "bbs" / "LOG.$$$"));
    fs::remove_all(dir);
  }
}

}  // namespace
