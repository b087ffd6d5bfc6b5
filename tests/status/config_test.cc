/*
 * Checks how the program starts up: finding its own directory, reading the ten-line configuration
 * file, and the usage screen that ends a run when reading fails. The fixtures write real files
 * below a temporary directory that stands for drive C:, call one step, then compare the returned
 * outcome, the configuration, the names in the shared records and the modelled screen. A step only
 * returns its notes, reason and ending and writes no error file itself. The program directory must
 * be known before the configuration is read, because a bare file name is looked for there.
 */
#include "status/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "platform/failure.h"
#include "status/run_records.h"
#include "support/records_fixture.h"

namespace {

// Text-mode attribute bytes: the low four bits give the foreground colour, the next three the
// background, and the top bit makes the text blink. Yellow 0x0E with 0x80 added is therefore the
// blinking 0x8E tested below.
constexpr unsigned char kWhite = 0x0F;
constexpr unsigned char kYellow = 0x0E;
constexpr unsigned char kLightCyan = 0x0B;
constexpr unsigned char kLightGreen = 0x0A;
constexpr unsigned char kLightRed = 0x0C;

const std::vector<std::string> kValidLines = {
    "Harbour Light BBS", "second line", "Rime", "C:\\HALDO.LOG", "C:\\BLT1",
    "C:\\BLT2",          "C:\\BLT3",    "PCB",  "NORMAL",        "VANTOLE.LUP"};

// The executable's directory is BIN\ below the test directory, which is also
// drive C:. The mail log C:\HALDO.LOG exists.
class ConfigTest : public RecordsTest {
 protected:
  // The base SetUp must come first, since it provides the directory and records used here. The
  // program directory keeps its closing backslash, so a file name can be appended to it directly.
  void SetUp() override {
    RecordsTest::SetUp();
    records.program_dir = "BIN\\";
    std::filesystem::create_directory(dir / "BIN");
    write_file("HALDO.LOG", "");
  }

  // Passes the records' own members, so the names found while reading appear in records.names even
  // when the read fails. Tests that read repeatedly reset config themselves, to keep values of an
  // earlier read out of their checks.
  StepOutcome read() {
    return read_configuration(records.console, records.args, records.program_dir, records.names,
                              config);
  }

  StatusConfig config;
};

// One configuration made from kValidLines: the changes are applied first, then the file is cut to
// line_count lines. A change to a line beyond line_count would therefore never reach the file.
struct LineCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;  // line number (from 1) and its text
  size_t line_count;                               // lines written after the changes
  std::function<void(const StatusConfig&)> check;
};

// Each case states only the lines it changes and checks only the fields that depend on them. The
// tone is normal only for the word NORMAL in either case; a trailing blank, another word or an
// empty line all give the bright tone.
const std::vector<LineCase> kLineCases = {
    {"lower-case normal gives the normal tone",
     {{9, "normal"}},
     10,
     [](const StatusConfig& c) { EXPECT_FALSE(c.bright_tone); }},
    {"NORMAL with a blank is bright",
     {{9, "NORMAL "}},
     10,
     [](const StatusConfig& c) { EXPECT_TRUE(c.bright_tone); }},
    {"Bright is bright",
     {{9, "Bright"}},
     10,
     [](const StatusConfig& c) { EXPECT_TRUE(c.bright_tone); }},
    {"an empty tone line is bright",
     {{9, ""}},
     10,
     [](const StatusConfig& c) { EXPECT_TRUE(c.bright_tone); }},
    {"pcb2 is upper-cased and accepted",
     {{8, "pcb2"}},
     10,
     [](const StatusConfig& c) { EXPECT_EQ(c.display_format, DisplayFormat::kPcb2); }},
    {"ASCII22 is cut to ASCII2",
     {{8, "ASCII22"}},
     10,
     [](const StatusConfig& c) { EXPECT_EQ(c.display_format, DisplayFormat::kAscii2); }},
    {"a nine-line file has no networks list",
     {{4, "C:\\BBS\\LOGS\\HALDO.LOG"}},
     9,
     [](const StatusConfig& c) {
       EXPECT_EQ(c.networks_list_file, "");
       EXPECT_FALSE(c.networks_list_enabled);
       // Drives count from 1 for A:, so C: is 3. Zero means that the path names no drive.
       EXPECT_EQ(c.log_drive, 3);
       EXPECT_FALSE(c.bright_tone);
     }},
    {"an empty tenth line is a missing one",
     {{10, ""}},
     10,
     [](const StatusConfig& c) {
       EXPECT_EQ(c.networks_list_file, "");
       EXPECT_FALSE(c.networks_list_enabled);
     }},
    {"the networks list file is upper-cased and cut to 12",
     {{10, "vantole.lup.extra"}},
     11,
     [](const StatusConfig& c) {
       // Upper-casing gives VANTOLE.LUP.EXTRA, and the first 12 characters end with the second
       // dot: 7 + 1 + 3 + 1.
       EXPECT_EQ(c.networks_list_file, "VANTOLE.LUP.");
       EXPECT_TRUE(c.networks_list_enabled);
     }},
    {"a log path with drive and directories",
     {{4, "c:\\bbs\\logs\\haldo.log"}},
     10,
     [](const StatusConfig& c) {
       EXPECT_EQ(c.log_path, "C:\\BBS\\LOGS\\HALDO.LOG");
       // The directory keeps its closing backslash, so log_dir followed by a file name is a usable
       // path.
       EXPECT_EQ(c.log_dir, "C:\\BBS\\LOGS\\");
       EXPECT_EQ(c.log_drive, 3);
     }},
    {"a bare log name",
     {{4, "haldo.log"}},
     10,
     [](const StatusConfig& c) {
       EXPECT_EQ(c.log_path, "HALDO.LOG");
       // With neither drive nor directory, log_dir is empty rather than a lone backslash, which
       // would mean the root.
       EXPECT_EQ(c.log_dir, "");
       EXPECT_EQ(c.log_drive, 0);
     }},
    {"a log path from the root of the current drive",
     {{4, "\\LOGS\\HALDO.LOG"}},
     10,
     [](const StatusConfig& c) {
       // A leading backslash gives a directory but no drive, so the drive stays 0.
       EXPECT_EQ(c.log_dir, "\\LOGS\\");
       EXPECT_EQ(c.log_drive, 0);
     }},
    {"bulletin names lose directory and extension",
     {{5, "c:\\pcb\\gen\\blt1"}, {6, "C:\\BLT2.TXT"}, {7, "C:\\NEWSLETTERS.TXT"}},
     10,
     [](const StatusConfig& c) {
       // The path is kept whole in upper case, while the name is what follows the last backslash,
       // without its extension and cut to the 8 characters of a DOS file name: NEWSLETTERS becomes
       // NEWSLETT.
       EXPECT_EQ(c.import_bulletin_path, "C:\\PCB\\GEN\\BLT1");
       EXPECT_EQ(c.import_bulletin_name, "BLT1");
       EXPECT_EQ(c.export_bulletin_path, "C:\\BLT2.TXT");
       EXPECT_EQ(c.export_bulletin_name, "BLT2");
       EXPECT_EQ(c.last_import_bulletin_name, "NEWSLETT");
     }},
    {"names keep their case and are cut",
     {{1, std::string(61, 'b') + "X"},
      {2, std::string(210, 's')},
      {3, "Lantern Valley Message Relay"}},
     10,
     [](const StatusConfig& c) {
       EXPECT_EQ(c.system_name, std::string(60, 'b'));
       EXPECT_EQ(c.network_name, "Lantern Valley Mes");
     }},
    {"paths are cut to 128",
     {{5, "C:\\" + std::string(140, 'd')}},
     10,
     [](const StatusConfig& c) {
       EXPECT_EQ(c.import_bulletin_path, "C:\\" + std::string(125, 'D'));
     }},
    {"lines after the tenth are ignored",
     {{11, "NOT.READ"}, {12, "PCB"}},
     12,
     [](const StatusConfig& c) {
       EXPECT_EQ(c.networks_list_file, "VANTOLE.LUP");
       EXPECT_EQ(c.display_format, DisplayFormat::kPcb);
     }},
};

TEST_F(ConfigTest, FieldsFromTheLines) {
  // Some cases name the log in this directory instead of the root of C:, so it has to exist there
  // as well.
  write_file("BBS/LOGS/HALDO.LOG", "");
  for (const LineCase& test : kLineCases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> lines = kValidLines;
    lines.resize(std::max<size_t>(lines.size(), 12));
    for (const auto& [number, text] : test.lines)
      lines[number - 1] = text;
    // Cutting comes after the changes: 9 leaves out the networks list, 10 is the full file, and 11
    // or 12 adds lines that the reader must pass over.
    lines.resize(test.line_count);
    write_file("BIN/VANTOLE.CFG", dos_lines(lines));
    // A fresh configuration makes sure that a value checked below comes from this file and not
    // from the case before.
    config = StatusConfig{};
    records.program_dir = "BIN\\";
    // The argument is lower case while the file on disk is upper case, so the file must be found
    // without regard to case.
    records.args = {"vantole.cfg"};
    EXPECT_TRUE(read().goes_on());
    EXPECT_EQ(records.names.config_file_name, "VANTOLE.CFG");
    // The records name the network and the log as soon as they are read.
    EXPECT_EQ(records.names.network_name, config.network_name);
    EXPECT_EQ(records.names.log_path, config.log_path);
    test.check(config);
  }
}

// A configuration saved in UTF-8 gives the values a code page 437 one
// gives; the whole file decides whether it is UTF-8.
TEST_F(ConfigTest, Utf8IsReadAsTheSameTextInCodePage437) {
  const std::string mark = "\xEF\xBB\xBF";
  // 122 bytes in UTF-8, but 61 after conversion to code page 437, where the letter is the single
  // byte 0x82. The expected 60 letters show that conversion comes before the cut; cutting 60 bytes
  // first would leave only 30 letters.
  std::string letters;  // 61 letters of two bytes each
  for (int k = 0; k < 61; ++k)
    letters += "\xC3\xA9";
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> lines;  // line number (from 1) and its bytes
    std::string system_name;
    std::string network_name;
    std::string import_bulletin_path;
  };
  const Case cases[] = {
      {"UTF-8 names, cut by characters",
       {{1, letters},
        {3,
         "\xC3\x91"
         "et Caf\xC3\xA9"}},
       std::string(60, '\x82'),
       "\xA5"
       "et Caf\x82",
       "C:\\BLT1"},
      // A path names the host file of its bytes as written: a directory the
      // sysop named in UTF-8 is found by them.
      {"a path in UTF-8 beside a name in UTF-8",
       {{1, "Caf\xC3\xA9"}, {5, "c:\\caf\xC3\xA9\\blt1"}},
       "Caf\x82",
       "Rime",
       "C:\\CAF\xC3\xA9\\BLT1"},
      {"a byte-order mark, dropped", {{1, mark + "Caf\xC3\xA9"}}, "Caf\x82", "Rime", "C:\\BLT1"},
      {"after a mark, a character code page 437 lacks",
       {{1, mark + "Caf\xC3\xA9 \xE2\x82\xAC"}},
       "Caf\x82 ?",
       "Rime",
       "C:\\BLT1"},
      {"a character code page 437 lacks on any line keeps every line's bytes",
       {{1, "Caf\xC3\xA9"}, {2, "\xE2\x82\xAC"}},
       "Caf\xC3\xA9",
       "Rime",
       "C:\\BLT1"},
      {"code page 437 as it is",
       {{1, "Caf\x82"},
        {3,
         "\xA5"
         "et"}},
       "Caf\x82",
       "\xA5"
       "et",
       "C:\\BLT1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<std::string> lines = kValidLines;
    for (const auto& [number, text] : test.lines)
      lines[number - 1] = text;
    write_file("BIN/VANTOLE.CFG", dos_lines(lines));
    config = StatusConfig{};
    records.args = {"vantole.cfg"};
    ASSERT_TRUE(read().goes_on());
    EXPECT_EQ(config.system_name, test.system_name);
    EXPECT_EQ(config.network_name, test.network_name);
    EXPECT_EQ(records.names.network_name, test.network_name);
    EXPECT_EQ(config.import_bulletin_path, test.import_bulletin_path);
    // The lines after the changed ones must still be read in their places, whichever way the text
    // was decoded.
    EXPECT_EQ(config.display_format, DisplayFormat::kPcb);
    EXPECT_EQ(config.networks_list_file, "VANTOLE.LUP");
  }
}

TEST_F(ConfigTest, BareArgumentIsOpenedBesideTheExecutableOthersAsTyped) {
  struct Case {
    std::string argument;
    std::string expected_system;
  };
  std::vector<std::string> lines = kValidLines;
  lines[0] = "beside the executable";
  write_file("BIN/VANTOLE.CFG", dos_lines(lines));
  lines[0] = "in the current directory";
  write_file("VANTOLE.CFG", dos_lines(lines));
  lines[0] = "one level up";
  // This file lies outside the test directory, in its parent. The test directory's own name is
  // part of the file name to keep it apart from other files there, and the file is removed at the
  // end of the test.
  write_file("../" + dir.filename().string() + "-up.cfg", dos_lines(lines));
  for (const Case& test : std::vector<Case>{
           {"VANTOLE.CFG", "beside the executable"},
           {"C:VANTOLE.CFG", "in the current directory"},
           {".\\vantole.cfg", "in the current directory"},
           {"..\\" + dir.filename().string() + "-up.cfg", "one level up"},
       }) {
    SCOPED_TRACE(test.argument);
    records.args = {test.argument};
    ASSERT_TRUE(read().goes_on());
    EXPECT_EQ(config.system_name, test.expected_system);
    // The records show the argument as typed, in upper case, with its drive or directory and not
    // the path that was opened.
    EXPECT_EQ(records.names.config_file_name, upper_case(test.argument));
  }
  std::filesystem::remove(dir.parent_path() / (dir.filename().string() + "-up.cfg"));
}

TEST_F(ConfigTest, ShowsConfiguringOverSearching) {
  write_file("BIN/VANTOLE.CFG", dos_lines(kValidLines));
  records.args = {"VANTOLE.CFG"};
  EXPECT_TRUE(read().goes_on());
  EXPECT_EQ(row_text(1), "Configuring!");
  // Blinking yellow: 0x80 for blinking plus 0x0E.
  EXPECT_EQ(screen_cell(screen(), 1, 1).attr, 0x8E);
  // The cursor goes back to the first column, so that the next text written overwrites the
  // transient word.
  EXPECT_EQ(where_col(records.console), 1);
}

// A configuration without a networks list is noted, at every run, and the
// run goes on.
TEST_F(ConfigTest, EveryRunWithoutANetworksListIsNoted) {
  std::vector<std::string> lines = kValidLines;
  lines.resize(9);
  write_file("BIN/VANTOLE.CFG", dos_lines(lines));
  records.args = {"VANTOLE.CFG"};
  // The second read gives the same single note, so noting it does not depend on whether it was
  // noted before.
  for (int run = 0; run < 2; ++run) {
    const StepOutcome outcome = read();
    EXPECT_TRUE(outcome.goes_on());
    EXPECT_EQ(outcome.notes, std::vector<std::string>{"NetIndex not found in VANTOLE.CFG"});
    EXPECT_FALSE(config.networks_list_enabled);
  }
  // Nothing is recorded by the reading itself: the driver writes the notes.
  EXPECT_FALSE(exists("BIN/VANTOLE.ERR"));
}

// The failures of the command line and the configuration file end the run
// through the usage screen, each with its reason on standard error: a
// given one, or the call that failed. The names the records show are those
// read before the failure.
TEST_F(ConfigTest, FailuresEndTheRunThroughTheUsageScreen) {
  write_file("MISSING.CFG", "");  // in the current directory, not beside the executable
  const struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* format;  // line 8 of BIN\VANTOLE.CFG
    std::string reason;
    bool failed_call;
    const char* network_named;
  } cases[] = {
      {"no argument", {}, "PCB", "", false, ""},
      {"a bare name not beside the executable", {"missing.cfg"}, "PCB", "", true, ""},
      {"an unknown format",
       {"VANTOLE.CFG"},
       "ANSI3",
       "VANTOLE.CFG line 8: display format \"ANSI3\" is not one of PCB, PCB2, ANSI, ANSI2, "
       "ASCII, ASCII2",
       false,
       "Rime"},
      {"a format with a blank",
       {"VANTOLE.CFG"},
       "PCB ",
       "VANTOLE.CFG line 8: display format \"PCB \" is not one of PCB, PCB2, ANSI, ANSI2, "
       "ASCII, ASCII2",
       false,
       "Rime"},
      {"an empty format",
       {"VANTOLE.CFG"},
       "",
       "VANTOLE.CFG line 8: display format \"\" is not one of PCB, PCB2, ANSI, ANSI2, ASCII, "
       "ASCII2",
       false,
       "Rime"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<std::string> lines = kValidLines;
    lines[7] = test.format;
    write_file("BIN/VANTOLE.CFG", dos_lines(lines));
    config = StatusConfig{};
    // Cleared so that a network name seen below can only come from this read.
    records.names = RecordNames{};
    records.args = test.args;
    const StepOutcome outcome = read();
    EXPECT_EQ(outcome.ending, RunEnding::kUsage);
    EXPECT_EQ(outcome.reason, test.reason);
    EXPECT_EQ(outcome.failed_call, test.failed_call);
    EXPECT_TRUE(outcome.notes.empty());
    EXPECT_EQ(records.names.network_name, test.network_named);
    EXPECT_FALSE(exists("BIN/VANTOLE.ERR"));
  }
}

// The screen read back from the model, row by row with its colours.
TEST_F(ConfigTest, UsageScreen) {
  // Text already on the screen must be gone afterwards: the usage text starts in row 1 as if the
  // screen were empty.
  console_write(records.console, "earlier output");
  // The call does not return; end_code catches the end of the run and gives back its exit code,
  // which lets the screen be examined afterwards.
  EXPECT_EQ(end_code([&] { show_usage_and_stop(records); }), kExitUsage);
  const unsigned char kBlinkingYellow = 0x8E;
  expect_row(1, {{"Syntax: ", kBlinkingYellow},
                 {"VANTOLE VANTOLE.CFG", kWhite},
                 {" (", kYellow},
                 {"any file name", kLightCyan},
                 {"). ", kYellow},
                 {"Format as follows:", kLightGreen}});
  EXPECT_EQ(row_text(2), "");
  EXPECT_EQ(row_text(3).substr(0, 5), "( 1) ");
  EXPECT_EQ(row_text(4).substr(0, 5), "( 2) ");
  expect_row(5, {{"(", kYellow},
                 {" 3", kLightCyan},
                 {")", kYellow},
                 {" Network: ", kWhite},
                 {"Network name (Rime, etc.), case sensitive, 18 characters!", kYellow}});
  // Entry n stands in row n + 2 up to entry 8 in row 10. The six formats then take rows 11 to 16,
  // which puts entry 9 in row 17 and entry 10 in row 18.
  EXPECT_EQ(row_text(6), "( 4) C:\\HALDO.LOG: Full path and name for Mail Log.");
  EXPECT_EQ(row_text(9), "( 7) C:\\BLT3: Full path and name for Last Import bulletin.");
  EXPECT_EQ(row_text(10), "( 8) Format: Must be one of the following:");
  EXPECT_EQ(row_text(11), "     PCB use PCBoard codes and IBM extended graphic characters.");
  EXPECT_EQ(row_text(16), "     ASCII2 no color and IBM extended graphic characters.");
  expect_row(
      16, {{"     ASCII2", kWhite}, {" no color and IBM extended graphic characters.", kYellow}});
  expect_row(17, {{"(", kYellow},
                  {" 9", kLightCyan},
                  {")", kYellow},
                  {" Text Tone", kWhite},
                  {" Bright or Normal.", kYellow},
                  {" Default=BRIGHT", kLightRed}});
  expect_row(18, {{"(", kYellow},
                  {"10", kLightCyan},
                  {")", kYellow},
                  {" VANTOLE.LUP Networks bulletin file ", kWhite},
                  {"(", kYellow},
                  {"optional", kLightCyan},
                  {")", kYellow},
                  {".", kWhite}});
  EXPECT_EQ(row_text(19), "");
  expect_row(20, {{"PKZIP.EXE", kWhite},
                  {" must be somewhere in your path (", kYellow},
                  {"used for rollovers", kLightCyan},
                  {").", kYellow}});
  expect_row(21, {{"Any errors are written to ", kYellow},
                  {"VANTOLE.ERR", kWhite},
                  {" at location of ", kYellow},
                  {"VANTOLE.EXE", kWhite},
                  {"!", kYellow}});
  EXPECT_EQ(row_text(22), "");
  EXPECT_EQ(row_text(23).substr(0, 32), "Vantole v3-B | Norvix Version | ");
  EXPECT_EQ(screen_cell(screen(), 1, 23).attr, kLightCyan);
  // Column 14 is the first bar: "Vantole v3-B" fills columns 1 to 12 and a blank follows.
  EXPECT_EQ(screen_cell(screen(), 14, 23).attr, 0x06);
  EXPECT_EQ(where_row(records.console), 23);  // no line end after the credit
  // The attribute is left at white, not at the colour of the credit line, for whatever is written
  // next.
  EXPECT_EQ(screen().attribute, kWhite);
}

TEST_F(ConfigTest, UsageScreenOnAMonochromeDisplayHasNoColours) {
  // Replaces the fixture's console with one whose terminal description is empty, then runs the
  // detection again, since the choice between colour and monochrome is made there.
  open_model_console(records.console, 25, 1, TerminalInfo{});
  detect_display(records.console);
  EXPECT_EQ(end_code([&] { show_usage_and_stop(records); }), kExitUsage);
  // These rows hold blinking, red, cyan and brown text on a colour display, so a colour that
  // slipped through would show here. The whole width is checked, blanks included.
  for (int row : {1, 17, 23}) {
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(screen_cell(screen(), col, row).attr, 0x07);
  }
  EXPECT_EQ(row_text(17), "( 9) Text Tone Bright or Normal. Default=BRIGHT");
}

// Starts from a PATH that holds only an empty directory, so a copy of the program installed on the
// host cannot affect the result. Each test then adds the places where the program may be found.
class ProgramDirTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    std::filesystem::create_directories(dir / "empty");
    set_env("PATH", (dir / "empty").c_str());
  }

  // The mode matters as much as the name: the search is for a program that can be run, so the file
  // gets its execute permission here.
  void make_executable(const std::string& relative) {
    write_file(relative, "#!/bin/sh\n");
    ::chmod((dir / relative).c_str(), 0755);
  }

  StepOutcome find() {
    return find_program_dir(records.console, records.args, records.program_dir);
  }
};

TEST_F(ProgramDirTest, FoundInTheCurrentDirectory) {
  make_executable("vantole");
  EXPECT_TRUE(find().goes_on());
  // The directory as the host names it (getcwd).
  EXPECT_EQ(records.program_dir, std::filesystem::current_path().string() + "\\");
  // One line end, then the transient word, cursor back at its start.
  EXPECT_EQ(row_text(1), "");
  EXPECT_EQ(row_text(2), "Searching!");
  // Blinking light green: 0x80 plus 0x0A.
  EXPECT_EQ(screen_cell(screen(), 1, 2).attr, 0x8A);
  EXPECT_EQ(where_row(records.console), 2);
  EXPECT_EQ(where_col(records.console), 1);
}

// An installed program is its board's only where the board is kept beside
// it: the configuration named on the command line is there.
TEST_F(ProgramDirTest, FoundOnThePathWhereItHoldsTheConfiguration) {
  make_executable("bin/VANTOLE.EXE");
  // The empty directory comes first, so the search has to go on past an entry that does not hold
  // the program.
  set_env("PATH", ((dir / "empty").string() + ":" + (dir / "bin").string()).c_str());
  records.args = {"vantole.cfg"};
  // The program is on PATH but its directory has no vantole.cfg yet, so the current directory is
  // taken instead.
  EXPECT_TRUE(find().goes_on());
  EXPECT_EQ(records.program_dir, std::filesystem::current_path().string() + "\\");
  // Only this file changes between the two searches, so it alone moves the result to bin. Its
  // upper-case name matches the lower-case argument.
  write_file("bin/VANTOLE.CFG", "x\r\n");
  EXPECT_TRUE(find().goes_on());
  EXPECT_EQ(records.program_dir, (dir / "bin").string() + "\\");
}

// An installed program: the board the VANTOLE variable names comes before
// the directory of the executable on PATH.
TEST_F(ProgramDirTest, TheVantoleVariableComesBeforeThePath) {
  make_executable("bin/vantole");
  set_env("PATH", (dir / "bin").c_str());
  struct Case {
    const char* value;
    const char* expected;
  };
  // The value as it is set: a name is matched without regard to case only
  // where it does not exist as written.
  for (const Case& test : std::vector<Case>{{"C:\\BBS", "C:\\BBS\\"},
                                            {"c:\\bbs\\", "c:\\bbs\\"},
                                            {"/srv/bbs/", "/srv/bbs\\"},
                                            {"C:", "C:\\"}}) {
    SCOPED_TRACE(test.value);
    set_env("VANTOLE", test.value);
    EXPECT_TRUE(find().goes_on());
    EXPECT_EQ(records.program_dir, test.expected);
  }
}

TEST_F(ProgramDirTest, TheCurrentDirectoryComesBeforeTheVantoleVariable) {
  make_executable("vantole");
  // A value that would win if the variable were consulted first.
  set_env("VANTOLE", "C:\\ELSEWHERE");
  EXPECT_TRUE(find().goes_on());
  EXPECT_EQ(records.program_dir, std::filesystem::current_path().string() + "\\");
}

// Found nowhere else, the program's directory is the current one: the
// usage screen's record goes there, never beside an installed program.
TEST_F(ProgramDirTest, OtherwiseTheCurrentDirectory) {
  write_file("vantole", "not executable\n");
  records.args = {"VANTOLE.CFG"};
  EXPECT_TRUE(find().goes_on());
  EXPECT_EQ(records.program_dir, std::filesystem::current_path().string() + "\\");
  // The search word is shown in this case too, not only when the program is found.
  EXPECT_EQ(row_text(2), "Searching!");
}

}  // namespace
