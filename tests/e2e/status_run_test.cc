// Whole runs of build/vantole in a temporary board directory, with the date
// set by faketime, comparing every file it writes byte for byte with the
// expected files in tests/fixtures/e2e/. Set UPDATE_FIXTURES=1 to rewrite
// the expected files from the program (then read every changed byte).
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

struct FormatCase {
  const char* format;
  const char* tone;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.format << " with tone \"" << c.tone << '"';
}

class StatusRunFormat : public StatusRun, public ::testing::WithParamInterface<FormatCase> {};

// One full run per display format: the three bulletins, the error file (one
// "NetIndex not found" record, as the configuration has no networks list)
// and the screen.
TEST_P(StatusRunFormat, WritesAllBulletins) {
  const FormatCase& c = GetParam();
  put("VANTOLE.CFG", config_text(c.format, c.tone));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 0);
  std::string dir = std::string(c.format) + "/";
  expect_fixture(dir + "BLT1", get("BLT1"));
  expect_fixture(dir + "BLT2", get("BLT2"));
  expect_fixture(dir + "BLT3", get("BLT3"));
  expect_fixture(dir + "VANTOLE.ERR", get("VANTOLE.ERR"));
  expect_fixture(dir + "screen.txt", result.output);
  // The log is read, never changed.
  EXPECT_EQ(get("HALDO.LOG"), read_bytes(fixture_path("e2e/HALDO.LOG")));
}

INSTANTIATE_TEST_SUITE_P(Formats, StatusRunFormat,
                         ::testing::Values(FormatCase{"PCB", "BRIGHT"},
                                           FormatCase{"PCB2", "NORMAL"},
                                           FormatCase{"ANSI", "Bright"},
                                           FormatCase{"ANSI2", "normal"}, FormatCase{"ASCII", ""},
                                           FormatCase{"ASCII2", "BRIGHT"}),
                         [](const auto& info) { return std::string(info.param.format); });

TEST_F(StatusRun, WithoutMailTodayKeepsTheLastImportBulletin) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  put("BLT3", "old bulletin\r\n");
  ProgramRun result = run({"VANTOLE.CFG"}, "2026-12-23 09:00:00");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(get("BLT3"), "old bulletin\r\n");
  EXPECT_NE(result.output.find("   All finished with BLT1, BLT2 and no BLT3 this run!"),
            std::string::npos)
      << result.output;
  expect_fixture("no_mail_today/BLT1", get("BLT1"));
  expect_fixture("no_mail_today/BLT2", get("BLT2"));
}

TEST_F(StatusRun, MissingLogWritesNoEntriesBulletinsAndTerminates) {
  put("VANTOLE.CFG", config_text("ANSI", "BRIGHT", "C:\\MAIL\\HALDO.LOG"));
  fs::create_directories(board.dir / "drive_c" / "mail");
  RunOptions options;
  options.env = {{"DOS_DRIVE_C", (board.dir / "drive_c").string()}};
  ProgramRun result = run({"VANTOLE.CFG"}, kToday, options);
  EXPECT_EQ(result.exit_code, 1);
  expect_fixture("missing_log/BLT1", get("BLT1"));
  EXPECT_EQ(get("BLT2"), get("BLT1"));
  EXPECT_FALSE(has("BLT3"));
  expect_fixture("missing_log/VANTOLE.ERR", get("VANTOLE.ERR"));
  expect_fixture("missing_log/screen.txt", result.output);
}

TEST_F(StatusRun, LogWithoutConferencesEndsWithConferenceCountZero) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put("BLT2", "previous export bulletin\r\n");
  put("HALDO.LOG", dos_lines({"12-21-26 23:00:00 Tossing mail", "12-22-26 08:00:00 Nothing new"}));
  ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 1);
  expect_fixture("empty_table/BLT1", get("BLT1"));
  EXPECT_EQ(get("BLT2"), "previous export bulletin\r\n");
  expect_fixture("empty_table/VANTOLE.ERR", get("VANTOLE.ERR"));
}

// The rows of the configuration's failure table, each with its screen and
// error record.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  const char* config;  // nullptr: no VANTOLE.CFG
  int exit_code;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusRunFailure : public StatusRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StatusRunFailure, EndsAsRecorded) {
  const FailureCase& c = GetParam();
  if (c.config)
    put("VANTOLE.CFG", c.config);
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  ProgramRun result = run(c.args);
  EXPECT_EQ(result.exit_code, c.exit_code);
  std::string dir = std::string("failures/") + c.name + "/";
  expect_fixture(dir + "VANTOLE.ERR", get("VANTOLE.ERR"));
  expect_fixture(dir + "screen.txt", result.output);
  EXPECT_FALSE(has("BLT1"));
}

const std::string kBadFormat = dos_lines(
    {"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2", "BLT3", "PCB ", "BRIGHT"});

INSTANTIATE_TEST_SUITE_P(
    Rows, StatusRunFailure,
    ::testing::Values(FailureCase{"no_argument", {}, nullptr, 1},
                      FailureCase{"config_missing", {"missing.cfg"}, nullptr, 1},
                      FailureCase{"bad_format", {"VANTOLE.CFG"}, kBadFormat.c_str(), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Started by its full path from a directory that does not hold it, with
// no PATH entry and no VANTOLE variable: the directory it runs in holds the
// configuration, and is the board.
TEST_F(StatusRun, TheCurrentDirectoryHoldingTheConfigurationIsTheBoard) {
  fs::remove(board.dir / "vantole");
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  RunOptions options;
  options.faketime = kToday;
  ProgramRun result = run_program(VANTOLE_BINARY, {"VANTOLE.CFG"}, board.dir, options);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  expect_fixture("PCB/BLT1", get("BLT1"));
  expect_fixture("PCB/VANTOLE.ERR", get("VANTOLE.ERR"));
  expect_fixture("PCB/screen.txt", result.output);
}

TEST_F(StatusRun, FullDiskWhileWritingABulletinIsWriteFault) {
  put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "/DEV/FULL",
                                "BLT2", "BLT3", "PCB", "BRIGHT"}));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_NE(get("VANTOLE.ERR").find("Program Error: 101\r\n"), std::string::npos);
}

}  // namespace

namespace {

// A break that comes while the log is opened or read (the call the signal
// interrupted, here every one of them) ends the run with 255 and its
// record: the call is not made again and again.
TEST_F(StatusRun, ABreakThatInterruptsTheLogsOpenOrReadEndsWith255) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  for (const char* call : {"open", "read"}) {
    SCOPED_TRACE(call);
    fs::remove(board.dir / "VANTOLE.ERR");
    RunOptions options;
    options.fail_calls = {{"FAIL_CALL", call},
                          {"FAIL_OPEN", "read"},
                          {"FAIL_PATH", "HALDO.LOG"},
                          {"FAIL_COUNT", "0"},
                          {"FAIL_SIGNAL", std::to_string(SIGINT)},
                          {"FAIL_ERRNO", std::to_string(EINTR)}};
    options.timeout_seconds = 10;
    ProgramRun result = run({"VANTOLE.CFG"}, kToday, options);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.output.find("Abnormal Exit"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("User Termination"), std::string::npos) << result.output;
    std::string record = get("VANTOLE.ERR");
    EXPECT_NE(record.find("HALDO.LOG\r\nTermination Error: 12-22-26 - 09:30p\r\nUser "
                          "Termination\r\n**************************************************"
                          "************\r\n"),
              std::string::npos)
        << record;
  }
}

}  // namespace

namespace {

// Off a terminal the whole screen is written at the end. When that write
// fails the run ends as a failed write, 101, not 0 (a full disk) or killed by
// SIGPIPE (141, a pipe nobody reads any more). The bulletins are written,
// and VANTOLE.ERR holds the run's own record and then the record of the
// failed write, as for any unexpected failure.
TEST_F(StatusRun, ScreenThatCannotBeWrittenEndsWith101) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  const std::string records =
      read_bytes(fixture_path("e2e/PCB/VANTOLE.ERR")) +
      dos_lines({"HALDO.LOG", "Termination Error: 12-22-26 - 09:30p", "Program Error: 101",
                 "This information should be reported to author",
                 "with as much detail as is possible...", "CFG: VANTOLE.CFG Log: HALDO.LOG",
                 std::string(62, '*')});
  RunOptions options;
  options.output_path = "/dev/full";
  ProgramRun full = run({"VANTOLE.CFG"}, kToday, options);
  EXPECT_EQ(full.exit_code, 101);
  expect_fixture("PCB/BLT1", get("BLT1"));
  expect_fixture("PCB/BLT3", get("BLT3"));
  EXPECT_EQ(get("VANTOLE.ERR"), records);
  fs::remove(board.dir / "VANTOLE.ERR");

  // The read end of a FIFO is closed before the program starts, so its
  // first write meets a pipe without a reader.
  options = {};
  options.faketime = kToday;
  ProgramRun closed =
      run_program("/bin/sh",
                  {"-c",
                   "mkfifo screen.fifo && exec 3<>screen.fifo 4>screen.fifo 3<&- && "
                   "exec ./vantole VANTOLE.CFG >&4 4>&-"},
                  board.dir, options);
  EXPECT_EQ(closed.exit_code, 101);
  EXPECT_EQ(get("VANTOLE.ERR"), records);
}

}  // namespace

namespace {

// A configuration file that opens but cannot be read: the run ends through
// the exit handler with the read fault's code.
TEST_F(StatusRun, ConfigurationThatCannotBeReadEndsWithReadFault) {
  ProgramRun result = run({"/proc/self/mem"});
  EXPECT_EQ(result.exit_code, 100);
  EXPECT_NE(result.output.find("Abnormal Exit"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Error: 100"), std::string::npos) << result.output;
  EXPECT_EQ(get("VANTOLE.ERR"),
            dos_lines({"**************************************************************", "",
                       "Termination Error: 12-22-26 - 09:30p", "Program Error: 100",
                       "This information should be reported to author",
                       "with as much detail as is possible...", "CFG: /PROC/SELF/MEM Log: ",
                       "**************************************************************"}));
}

}  // namespace
