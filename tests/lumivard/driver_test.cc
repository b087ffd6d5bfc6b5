/*
 * Tests the viewer from its command line to its output. The first two tests call
 * parse_viewer_options directly; the others run the built program through a pipe, a shell or a
 * terminal and compare its exit code, output and, where captured, its errors. The environment
 * given to each run matters, since the locale sets the charset and NO_COLOR or TERM can turn
 * colour off. Expected text mostly comes from the fixtures, with the carriage returns removed.
 */
#include "lumivard/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumivard/chart.h"
#include "support/commands.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace {

std::string viewer() {
  return build_path("lumivard");
}

std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(ViewerDriver, CommandLines) {
  // Options may stand before or after the files, a value may follow a space or "=", and format
  // keywords match in any case. After "--" everything is a file, even "--html". An unknown format,
  // a missing value and an unknown option are errors.
  struct Case {
    std::vector<std::string> args;
    bool html;
    std::optional<BulletinFormat> format;
    std::vector<std::string> files;
    bool error;
  } cases[] = {
      {{}, false, std::nullopt, {}, false},
      {{"BLT1", "BLT2"}, false, std::nullopt, {"BLT1", "BLT2"}, false},
      {{"--html", "BLT1"}, true, std::nullopt, {"BLT1"}, false},
      {{"BLT1", "--html"}, true, std::nullopt, {"BLT1"}, false},
      {{"--format", "pcb2", "BLT1"}, false, BulletinFormat::kPcb2, {"BLT1"}, false},
      {{"--format=ANSI", "-"}, false, BulletinFormat::kAnsi, {"-"}, false},
      {{"-f", "ascii2", "BLT1"}, false, BulletinFormat::kAscii2, {"BLT1"}, false},
      {{"--", "--html", "-f"}, false, std::nullopt, {"--html", "-f"}, false},
      {{"--format", "VGA", "BLT1"}, false, std::nullopt, {}, true},
      {{"--format"}, false, std::nullopt, {}, true},
      {{"-x", "BLT1"}, false, std::nullopt, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ViewerOptions options = parse_viewer_options(c.args);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    // After an error only the message counts, so the other fields are left unchecked.
    if (c.error)
      continue;
    EXPECT_EQ(options.html, c.html);
    EXPECT_EQ(options.format, c.format);
    EXPECT_EQ(options.files, c.files);
  }
}

TEST(ViewerDriver, MonthOption) {
  // A month needs two digits, a hyphen and two digits, with the first pair a real month: 13-27,
  // 1-27 and 01-2a all fail. Combining the option with --html is refused as well, even when the
  // month itself is valid.
  struct Case {
    std::vector<std::string> args;
    std::string month;
    bool error;
  } cases[] = {
      {{"--month", "01-27", "VT020127.ZIP"}, "01-27", false},
      {{"--month=12-26", "VT010127.ZIP"}, "12-26", false},
      {{"--month", "13-27"}, "", true},
      {{"--month", "1-27"}, "", true},
      {{"--month", "01-2a"}, "", true},
      {{"--month"}, "", true},
      {{"--html", "--month", "01-27"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ViewerOptions options = parse_viewer_options(c.args);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    if (!c.error) {
      EXPECT_EQ(options.month, c.month);
    }
  }
}

// Through a pipe, a bulletin shows as the text of its plain variant: the
// same bytes without colour and without CR; the locale decides the
// charset (code page 437 in the clean environment, UTF-8, ASCII).
TEST(ViewerDriver, APipeGetsThePlainText) {
  // The plain partner has to share the line style, not the number in the name. PCB and ANSI2 draw
  // with code page 437 lines and pair with ASCII2; PCB2 and ANSI use "=" and "-" and pair with
  // ASCII.
  struct Case {
    const char* file;
    const char* plain;
  } cases[] = {
      {"e2e/PCB/BLT1", "e2e/ASCII2/BLT1"},    {"e2e/PCB2/BLT2", "e2e/ASCII/BLT2"},
      {"e2e/ANSI/BLT3", "e2e/ASCII/BLT3"},    {"e2e/ANSI2/BLT1", "e2e/ASCII2/BLT1"},
      {"e2e/ASCII2/BLT2", "e2e/ASCII2/BLT2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramRun run = run_program(viewer(), {fixture_path(c.file)}, "/");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, without_cr(read_bytes(fixture_path(c.plain))));
  }
  RunOptions utf8;
  utf8.env = {{"LANG", "C.UTF-8"}};
  const ProgramRun run = run_program(viewer(), {fixture_path("e2e/PCB/BLT1")}, "/", utf8);
  // Each line character takes three bytes in UTF-8, so nine bytes are the first three cells.
  EXPECT_EQ(run.output.substr(0, 9), "═══");
  RunOptions ascii;
  ascii.env = {{"LANG", "C"}};
  const ProgramRun plain = run_program(viewer(), {fixture_path("e2e/PCB/BLT1")}, "/", ascii);
  // ASCII has no line characters, so the lines of the PCB file come out as "=" and "-". The
  // expected text is therefore the ASCII variant, where the first loop used ASCII2 for the same
  // file.
  EXPECT_EQ(plain.output, without_cr(read_bytes(fixture_path("e2e/ASCII/BLT1"))));
}

// On a terminal the colours come as SGR, unless NO_COLOR is set or the
// terminal is dumb.
TEST(ViewerDriver, ColourOnATerminalOnly) {
  TerminalOptions terminal;
  terminal.run.env = {{"LANG", "C.UTF-8"}};
  const std::string file = fixture_path("e2e/PCB/BLT1");
  const ProgramRun coloured = run_on_terminal(viewer(), {file}, "/", terminal);
  EXPECT_EQ(coloured.exit_code, 0);
  // Seven bytes of escape sequence and three characters of three bytes each make 16. SGR 92 is
  // bright green, for attribute 0x0A of the rule, and 93 below is bright yellow, for 0x0E of the
  // date.
  EXPECT_EQ(coloured.output.substr(0, 16), "\x1b[0;92m═══");
  EXPECT_NE(coloured.output.find("\x1b[0;93m12-22-26"), std::string::npos);

  for (const auto& setting :
       std::vector<std::pair<std::string, std::string>>{{"NO_COLOR", "1"}, {"TERM", "dumb"}}) {
    SCOPED_TRACE(setting.first);
    // Starts from the terminal settings that just gave colour, so the one added variable is the
    // only difference.
    TerminalOptions plain = terminal;
    plain.run.env.push_back(setting);
    const ProgramRun run = run_on_terminal(viewer(), {file}, "/", plain);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.output.substr(0, 9), "═══");
  }
}

// Like cat: the files in a row, standard input for "-", a file that cannot
// be read named on standard error while the others still show.
TEST(ViewerDriver, SeveralFilesLikeCat) {
  const std::string first = fixture_path("e2e/ASCII/BLT1");
  const std::string second = fixture_path("e2e/ASCII/BLT3");
  const std::string expected = without_cr(read_bytes(first)) + without_cr(read_bytes(second)) +
                               without_cr(read_bytes(first));
  // The second file arrives on standard input and has to appear where "-" stands, between the two
  // copies of the first.
  const ProgramRun run = run_shell(viewer() + " " + first + " - " + first + " <" + second, "/");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, expected);

  RunOptions errors;
  // Errors are captured apart from the output, so the output can be compared with the one readable
  // file alone.
  errors.standard_error = StandardError::kCaptured;
  // The readable file stands between two failures, which shows that the program goes on after the
  // first. The exit code is still 1, and the messages keep the order of the arguments. A directory
  // counts as a file that cannot be read.
  const ProgramRun missing = run_program(viewer(), {"/nonexistent/BLT9", first, "/"}, "/", errors);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.output, without_cr(read_bytes(first)));
  EXPECT_EQ(missing.errors,
            "lumivard: /nonexistent/BLT9: No such file or directory\n"
            "lumivard: /: Is a directory\n");
}

TEST(ViewerDriver, UsageHelpAndVersion) {
  RunOptions errors;
  errors.standard_error = StandardError::kCaptured;
  const ProgramRun wrong = run_program(viewer(), {"--colour"}, "/", errors);
  // A wrong command line exits with 2, apart from the 1 for an unreadable file. The usage text
  // then goes to standard error and leaves the output empty, while --help prints the same text to
  // standard output and exits with 0.
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_EQ(wrong.output, "");
  EXPECT_EQ(wrong.errors, "lumivard: unknown option --colour\n" + viewer_usage());

  const ProgramRun help = run_program(viewer(), {"--help"}, "/");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.output, viewer_usage());
  const ProgramRun version = run_program(viewer(), {"--version"}, "/");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output, "lumivard 1.0\n");
}

// A monthly totals file: the chart above its text, on the terminal as in
// the page.
TEST(ViewerDriver, TotalsFileWithItsChart) {
  RunOptions utf8;
  // The block characters expected below are written in UTF-8, so the program has to run in that
  // charset.
  utf8.env = {{"LANG", "C.UTF-8"}};
  const std::string file = fixture_path("e2e/rollover/FIDONET.TOT");
  const ProgramRun run = run_program(viewer(), {file}, "/", utf8);
  EXPECT_EQ(run.exit_code, 0);
  // The chart contains no double line, so the first one marks where the file's own text begins,
  // and everything before it is the chart with its closing empty row.
  EXPECT_EQ(
      run.output.substr(0, run.output.find("═")),
      "Messages per month\n"
      "01-94 Export ▌ 27\n"
      "      Import " +
          [] {
            // A full block is three bytes in UTF-8, so the bar is built by appending strings; the
            // string constructor that repeats a single char could not do it. The largest count,
            // 4,030, fills all kBarCells.
            std::string bar;
            for (int i = 0; i < kBarCells; ++i)
              bar += "█";
            return bar;
          }() +
          " 4,030\n\n");
  const ProgramRun page = run_program(viewer(), {"--html", file}, "/");
  EXPECT_EQ(page.exit_code, 0);
  // If the page had no chart, find would return npos, the largest value, and the comparison would
  // fail.
  EXPECT_LT(page.output.find("<svg"), page.output.find("<pre"));
}

// The page's title as the program finds it: a bulletin's heading, from a
// file or from standard input; the name of a file that is no bulletin.
TEST(ViewerDriver, PageTitles) {
  const std::string bulletin = fixture_path("e2e/PCB/BLT1");
  const std::string heading =
      "<title>Rime Network Mail Import Status: Tuesday, 12-22-26, 09:30p</title>";
  // Run through a shell, because some cases need redirection or a pipe. With no file named, the
  // program reads standard input, and "standard input" serves as the title only if the text is no
  // bulletin. Several files together take the system name instead of a single heading.
  struct Case {
    std::string command;
    std::string title;
  } cases[] = {
      {viewer() + " --html " + bulletin, heading},
      {viewer() + " --html <" + bulletin, heading},
      {viewer() + " --html " + fixture_path("e2e/HALDO.LOG"),
       "<title>" + fixture_path("e2e/HALDO.LOG") + "</title>"},
      {"printf 'Notes\\r\\n' | " + viewer() + " --html", "<title>standard input</title>"},
      {viewer() + " --html " + bulletin + " " + fixture_path("e2e/ANSI/BLT2"),
       "<title>The Lantern Room BBS bulletins</title>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const ProgramRun run = run_shell(c.command, "/");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find(c.title), std::string::npos) << run.output.substr(0, 400);
  }
}

}  // namespace
