/*
 * Checks the records a run leaves in VANTOLE.ERR and what the end of a run does to the screen and
 * the exit code. Each test prepares the fixture's records, calls the code under test, then
 * compares the file, screen cells or code with exact expected values. The error writers take their
 * message from an earlier set_error_message call and put the file under program_dir, while
 * exit_handler picks its wording from the exit code and writes to the current directory. The last
 * tests put another file on descriptor 1 to see how a failed screen write changes the code.
 */
#include "status/run_records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/console.h"
#include "platform/failure.h"
#include "platform/user_break.h"
#include "support/records_fixture.h"

namespace {

// Text attributes hold the foreground in the low four bits, the background in the next three and
// blink in the top bit, so 0x8C is 0x80 (blink) plus 0x0C (light red) on black.
constexpr unsigned char kYellowAttr = 0x0E;
constexpr unsigned char kBlinkingLightRedAttr = 0x8C;

class ErrorLogTest : public RecordsTest {
 protected:
  // Expected text holds a fixed date and time, so these tests depend on the clock not being the
  // real one.
  std::string record_heading() const { return "Error on: 05-14-95 - 10:42p"; }
};

// The star line closes every record and opens only a file that did not exist. Two records in a new
// file therefore give three star lines, not four. The line ends are spelled out here, which pins
// the CR LF pairs without help from dos_lines.
TEST_F(ErrorLogTest, NewFileStartsWithOneSeparatorAndRecordsFollowWithoutExtraOnes) {
  records.names.network_name = "Rime";
  records.args = {"VANTOLE.CFG"};
  write_file("VANTOLE.CFG", "x\r\n");
  set_error_message(records, "first problem");
  write_error_record(records);
  set_error_message(records, "second problem");
  write_error_record(records);
  std::string record_tail =
      "Command Line: VANTOLE VANTOLE.CFG\r\n"
      "Vital! Check contents of VANTOLE.CFG for valid entries!\r\n" +
      kStars + "\r\n";
  EXPECT_EQ(read_file("VANTOLE.ERR"), kStars + "\r\n" + record_heading() + "\r\nRime\r\n" +
                                          "first problem\r\n" + record_tail + record_heading() +
                                          "\r\nRime\r\nsecond problem\r\n" + record_tail);
}

// An existing file gets no opening star line, even when its old contents do not end with one: the
// heading follows "old contents" directly.
TEST_F(ErrorLogTest, RecordGoesBesideTheExecutableAndAppendsToAnExistingFile) {
  records.program_dir = "BIN\\";
  write_file("BIN/VANTOLE.ERR", "old contents\r\n");
  set_error_message(records, "problem");
  write_error_record(records);
  EXPECT_EQ(read_file("BIN/VANTOLE.ERR"),
            dos_lines({"old contents", record_heading(), "Network Name Unknown!", "problem",
                       "No configuration file used, example: VANTOLE VANTOLE.CFG", kStars}));
  EXPECT_FALSE(exists("VANTOLE.ERR"));
}

// Line 5 tests the argument as typed, upper-cased, in the current directory,
// not where the configuration reader looked for it.
TEST_F(ErrorLogTest, ArgumentFoundOnlyBesideTheExecutableIsReportedAsNotFound) {
  records.program_dir = "BIN\\";
  records.names.network_name = "Rime";
  records.args = {"vantole.cfg", "ignored"};
  write_file("BIN/VANTOLE.CFG", "x\r\n");
  set_error_message(records, "Command line/configuration option error");
  write_error_record(records);
  // Created under the lower-case name that was typed, the file now counts as found, though the
  // record still shows the name in upper case. The second argument appears in neither record.
  write_file("vantole.cfg", "x\r\n");
  write_error_record(records);
  EXPECT_EQ(read_file("BIN/VANTOLE.ERR"),
            dos_lines({kStars, record_heading(), "Rime", "Command line/configuration option error",
                       "Command Line: VANTOLE VANTOLE.CFG",
                       "File not found: VANTOLE.CFG! Is this a valid configuration file?", kStars,
                       record_heading(), "Rime", "Command line/configuration option error",
                       "Command Line: VANTOLE VANTOLE.CFG",
                       "Vital! Check contents of VANTOLE.CFG for valid entries!", kStars}));
}

// The limit applies to the message and the argument separately, not to the finished line: "Command
// Line: VANTOLE " is 22 characters, so with 79 more that line is 101 long. The message is already
// cut when it is stored, before any record is written.
TEST_F(ErrorLogTest, LongMessageAndArgumentAreCutTo79) {
  std::string long_argument(100, 'a');
  records.args = {long_argument};
  set_error_message(records, std::string(90, 'm'));
  EXPECT_EQ(records.error_message, std::string(79, 'm'));
  write_error_record(records);
  std::string shown(79, 'A');
  EXPECT_EQ(
      read_file("VANTOLE.ERR"),
      dos_lines({kStars, record_heading(), "Network Name Unknown!", std::string(79, 'm'),
                 "Command Line: VANTOLE " + shown,
                 "File not found: " + shown + "! Is this a valid configuration file?", kStars}));
}

TEST_F(ErrorLogTest, SpacesRecordKeepsAnEmptyNetworkName) {
  set_error_message(records, "Blanks found");
  write_spaces_record(records, "VANTOLE.LUP");
  records.names.network_name = "Rime";
  write_spaces_record(records, "NETS.LST");
  EXPECT_EQ(
      read_file("VANTOLE.ERR"),
      dos_lines(
          {kStars, record_heading(), "", "Blanks found", "USE NO SPACES in IMPORT:/EXPORT: lines!",
           "Vital! Check contents of VANTOLE.LUP for valid entries!", kStars, record_heading(),
           "Rime", "Blanks found", "USE NO SPACES in IMPORT:/EXPORT: lines!",
           "Vital! Check contents of NETS.LST for valid entries!", kStars}));
}

// The writers do not create a missing program_dir; the failed open ends the run with the
// path-not-found code.
TEST_F(ErrorLogTest, FailureToWriteTheRecordEndsWithItsDosCode) {
  records.program_dir = "NOSUCH\\";
  set_error_message(records, "problem");
  EXPECT_EQ(end_code([&] { write_error_record(records); }), kPathNotFound);
  EXPECT_EQ(end_code([&] { write_spaces_record(records, "X"); }), kPathNotFound);
}

TEST_F(ErrorLogTest, TerminateReportsOnTheProgressRowDrawsTheBannerAndEndsWithOne) {
  records.progress_row = 3;
  records.names.network_name = "Rime";
  set_error_message(records, "Unable to locate C:\\HALDO.LOG");
  EXPECT_EQ(end_code([&] { terminate(records); }), kExitUsage);

  expect_row(3, {{"   Unable to locate C:\\HALDO.LOG", kYellowAttr}});
  // 3 spaces, 19 characters of text and 43 spaces make 65 columns. row_text drops the trailing
  // blanks, so only the attribute loop below proves that the padding is drawn too.
  std::string terminated = "   Program Terminated!" + std::string(43, ' ');
  ASSERT_EQ(terminated.size(), 65u);
  for (int col = 1; col <= 65; ++col) {
    EXPECT_EQ(screen_cell(screen(), col, 4).attr, kBlinkingLightRedAttr) << col;
  }
  EXPECT_EQ(row_text(4), "   Program Terminated!");
  // The banner's five rows follow; the cursor stays on its bottom border.
  EXPECT_EQ(screen_cell(screen(), 1, 5).ch, 0xDA);
  // 0xDA and 0xC0 are the top left and bottom left corners of a single-line box in code page 437;
  // rows 5 to 9 make the five banner rows.
  EXPECT_EQ(screen_cell(screen(), 1, 9).ch, 0xC0);
  EXPECT_EQ(where_row(records.console), 9);
  EXPECT_EQ(read_file("VANTOLE.ERR"),
            dos_lines({kStars, record_heading(), "Rime", "Unable to locate C:\\HALDO.LOG",
                       "No configuration file used, example: VANTOLE VANTOLE.CFG", kStars}));
}

class ExitHandlerTest : public RecordsTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so nothing it does can undo the values assigned below.
    RecordsTest::SetUp();
    // The record lands in the current directory, not beside the executable.
    records.program_dir = "BIN\\";
    records.names.config_file_name = "VANTOLE.CFG";
    records.names.log_path = "C:\\HALDO.LOG";
    console_write(records.console, "  Working! Please Wait!");
  }
};

TEST_F(ExitHandlerTest, UserBreakReportsUserTermination) {
  EXPECT_EQ(exit_handler(records, kUserBreak), kUserBreak);
  // The report takes the place of the longer progress text from SetUp; merely writing over it
  // would leave its tail in row 1.
  EXPECT_EQ(row_text(1), "Abnormal Exit");
  EXPECT_EQ(row_text(2), "User Termination");
  EXPECT_EQ(screen_cell(screen(), 1, 2).attr, 0x0C);
  EXPECT_EQ(screen_cell(screen(), 1, 3).ch, 0xDA);  // the banner
  EXPECT_EQ(read_file("VANTOLE.ERR"),
            dos_lines({kStars, "C:\\HALDO.LOG", "Termination Error: 05-14-95 - 10:42p",
                       "User Termination", kStars}));
  EXPECT_FALSE(exists("BIN"));
}

TEST_F(ExitHandlerTest, UnexpectedErrorReportsTheCodeAndTheConfiguration) {
  write_file("VANTOLE.ERR", dos_lines({kStars, "earlier", kStars}));
  EXPECT_EQ(exit_handler(records, kWriteFault), kWriteFault);
  EXPECT_EQ(row_text(1), "Abnormal Exit");
  EXPECT_EQ(row_text(2), "Error: 101");
  EXPECT_EQ(row_text(3), "Please make note of this error and report it!");
  EXPECT_EQ(screen_cell(screen(), 1, 2).attr, 0x0C);
  EXPECT_EQ(screen_cell(screen(), 1, 3).attr, 0x0E);
  // The banner starts one row lower than after a user break, because an error report has the extra
  // yellow line in row 3.
  EXPECT_EQ(screen_cell(screen(), 1, 4).ch, 0xDA);
  EXPECT_EQ(
      read_file("VANTOLE.ERR"),
      dos_lines({kStars, "earlier", kStars, "C:\\HALDO.LOG", "Termination Error: 05-14-95 - 10:42p",
                 "Program Error: 101", "This information should be reported to author",
                 "with as much detail as is possible...", "CFG: VANTOLE.CFG Log: C:\\HALDO.LOG",
                 kStars}));
}

// Empty names keep their places: a blank line stands for the log path, and the last line keeps
// both labels with the spaces after them.
TEST_F(ExitHandlerTest, BeforeTheConfigurationIsReadTheLogLineIsEmpty) {
  records.names.config_file_name.clear();
  records.names.log_path.clear();
  EXPECT_EQ(exit_handler(records, kRangeError), kRangeError);
  EXPECT_EQ(read_file("VANTOLE.ERR"),
            dos_lines({kStars, "", "Termination Error: 05-14-95 - 10:42p", "Program Error: 201",
                       "This information should be reported to author",
                       "with as much detail as is possible...", "CFG:  Log: ", kStars}));
}

TEST_F(ExitHandlerTest, NormalEndAndOrderlyTerminationOnlyRestoreTheScreen) {
  for (int code : {kExitSuccess, kExitUsage}) {
    // Saved and current colours differ and the cursor is hidden, so the checks below pass only if
    // the handler really restores both.
    records.console.saved_attribute = 0x1E;
    set_colour(records.console, 12);
    hide_cursor(records.console);
    // Read afresh in each pass, since the second one starts a row below the first.
    int row = where_row(records.console);
    EXPECT_EQ(exit_handler(records, code), code);
    EXPECT_EQ(screen().attribute, 0x1E);
    EXPECT_TRUE(records.console.cursor_visible);
    EXPECT_EQ(where_row(records.console), row + 1);  // one line end
    EXPECT_EQ(where_col(records.console), 1);
  }
  EXPECT_EQ(row_text(1), "  Working! Please Wait!");
  EXPECT_FALSE(exists("VANTOLE.ERR"));
}

TEST_F(ExitHandlerTest, FailureToWriteItsRecordIsIgnored) {
  // A directory of that name makes opening the record file fail, whatever permissions the test
  // runs with.
  std::filesystem::create_directory(dir / "VANTOLE.ERR");
  records.console.saved_attribute = 0x07;
  // Stays -1 if the handler throws, so the check on the code cannot pass by accident.
  int code = -1;
  EXPECT_NO_THROW(code = exit_handler(records, kUserBreak));
  EXPECT_EQ(code, kUserBreak);
  EXPECT_EQ(row_text(2), "User Termination");
  EXPECT_EQ(screen().attribute, 0x07);
}

// Runs exit_handler on a console that writes the plain screen at the end,
// with standard output on `fd` meanwhile, and gives back its code.
int exit_handler_with_output(StatusRecords& records, int fd, int exit_code) {
  records.console.plain_output = true;
  // Text still buffered must go to the real output before descriptor 1 is replaced, or it would
  // end up in `fd`.
  std::fflush(stdout);
  // Keeps the real output open so it can be put back. `fd` itself stays open and is the caller's
  // to close.
  int saved = ::dup(1);
  ::dup2(fd, 1);
  int code = exit_handler(records, exit_code);
  ::dup2(saved, 1);
  ::close(saved);
  return code;
}

// Off a terminal the whole screen is written by the exit handler. When that
// write fails, a run that had not failed ends with the write's code (101); a
// run that had failed keeps its own code.
TEST_F(ExitHandlerTest, FailureToWriteTheScreenIsTheEndOfARunThatHadNotFailed) {
  // With the default action for SIGPIPE, the closed-pipe half of the loop would kill the test
  // process instead of making the write fail.
  install_user_break_handler();  // SIGPIPE ignored, as in the programs
  struct Case {
    int run_code;
    int code;
  };
  // kExitUsage counts as a run that had not failed, so it gives way to the write's code just as
  // success does.
  const Case cases[] = {{kExitSuccess, kWriteFault},
                        {kExitUsage, kWriteFault},
                        {kRangeError, kRangeError},
                        {kUserBreak, kUserBreak}};
  for (const Case& c : cases) {
    // /dev/full opens normally and fails each write with "no space left", so the error shows only
    // when the screen is written.
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int code = exit_handler_with_output(records, full, c.run_code);
    ::close(full);
    EXPECT_EQ(code, c.code) << "disk full, run code " << c.run_code;

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // nobody reads
    code = exit_handler_with_output(records, fds[1], c.run_code);
    ::close(fds[1]);
    EXPECT_EQ(code, c.code) << "closed pipe, run code " << c.run_code;
  }
}

TEST_F(ExitHandlerTest, TheScreenThatCanBeWrittenLeavesTheCodeAsItWas) {
  for (int run_code : {kExitSuccess, kExitUsage, kWriteFault}) {
    // O_TRUNC empties the file in each pass, so the check sees only that pass's output.
    int out = ::open((dir / "screen.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    EXPECT_EQ(exit_handler_with_output(records, out, run_code), run_code);
    ::close(out);
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test; what follows is left open.
    EXPECT_EQ(read_file("screen.txt").rfind("  Working! Please Wait!\n", 0), 0u) << run_code;
  }
}

}  // namespace
