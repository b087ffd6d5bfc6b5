// --help, -h and --version of both programs, run for real: the usage text on
// standard output with exit code 0 and no record, the same words as the
// usage screen of a usage error; every other argument as it always was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// The usage screens that a usage error shows, as a pipe gets them. The
// status program's starts with the rows written before the screen was
// cleared; its usage text starts at "Syntax: ".
std::string vantole_usage_screen() {
  const std::string screen = read_bytes(fixture_path("e2e/failures/no_argument/screen.txt"));
  return screen.substr(screen.find("Syntax: "));
}

std::string pellidor_usage_screen() {
  return read_bytes(fixture_path("e2e/cleanup/usage_no_argument/screen.txt"));
}

struct OptionCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string (*expected)();  // the whole standard output
};

// A clean environment with `name` set to `value`.
RunOptions with_variable(const std::string& name, const std::string& value) {
  RunOptions options;
  options.env = {{name, value}};
  return options;
}

std::string vantole_version() {
  return "vantole 3-B\n";
}
std::string pellidor_version() {
  return "pellidor 3-A\n";
}

class OptionRun : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("standard-options"); }
  void TearDown() override { fs::remove_all(dir); }
  // Nothing is left in the directory the program ran in: no error file.
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
      found.push_back(entry.path().filename().string());
    return found;
  }
  fs::path dir;
};

class StandardOptions : public OptionRun, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(StandardOptions, AnswerOnStandardOutputWithoutARecord) {
  const OptionCase& c = GetParam();
  // The status program's own directory is the run's directory, so that its
  // error file would land there.
  const ProgramRun result =
      run_program(c.program, c.args, dir, with_variable("VANTOLE", dir.string()));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, c.expected());
  EXPECT_EQ(names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Options, StandardOptions,
    ::testing::Values(
        OptionCase{"VantoleHelp", VANTOLE_BINARY, {"--help"}, vantole_usage_screen},
        OptionCase{"VantoleShortHelp", VANTOLE_BINARY, {"-h"}, vantole_usage_screen},
        OptionCase{"VantoleVersion", VANTOLE_BINARY, {"--version"}, vantole_version},
        // Only the first argument is looked at.
        OptionCase{"VantoleVersionFirst", VANTOLE_BINARY, {"--version", "--help"}, vantole_version},
        OptionCase{"PellidorHelp", PELLIDOR_BINARY, {"--help"}, pellidor_usage_screen},
        OptionCase{
            "PellidorShortHelp", PELLIDOR_BINARY, {"-h", "HALDO.LOG"}, pellidor_usage_screen},
        OptionCase{"PellidorVersion", PELLIDOR_BINARY, {"--version"}, pellidor_version}),
    [](const auto& info) { return std::string(info.param.name); });

// Arguments that are no option of these: a first argument beginning with
// "--" (in any case) is the configuration's or the log's name, as before:
// the usage screen, a record, exit code 1; an option after the first
// argument is ignored as every later argument is.
struct UsageCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* screen_shows;
  const char* error_file;
};

class NotAnOption : public OptionRun, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(NotAnOption, IsTakenAsBefore) {
  const UsageCase& c = GetParam();
  const ProgramRun result =
      run_program(c.program, c.args, dir, with_variable("VANTOLE", dir.string()));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find(c.screen_shows), std::string::npos) << result.output;
  EXPECT_TRUE(file_exists(dir / c.error_file));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, NotAnOption,
    ::testing::Values(
        UsageCase{
            "VantoleUnknown", VANTOLE_BINARY, {"--verbose"}, "Syntax: VANTOLE", "VANTOLE.ERR"},
        UsageCase{"VantoleUpperCase", VANTOLE_BINARY, {"--HELP"}, "Syntax: VANTOLE", "VANTOLE.ERR"},
        UsageCase{"VantoleDashes", VANTOLE_BINARY, {"--"}, "Syntax: VANTOLE", "VANTOLE.ERR"},
        UsageCase{"VantoleLater",
                  VANTOLE_BINARY,
                  {"NONE.CFG", "--help"},
                  "Syntax: VANTOLE",
                  "VANTOLE.ERR"},
        UsageCase{"PellidorUnknown",
                  PELLIDOR_BINARY,
                  {"--helpme"},
                  "File not found or invalid: --HELPME",
                  "PELLIDOR.ERR"},
        UsageCase{"PellidorUpperVersion",
                  PELLIDOR_BINARY,
                  {"--VERSION"},
                  "File not found or invalid: --VERSION",
                  "PELLIDOR.ERR"},
        UsageCase{"PellidorLater",
                  PELLIDOR_BINARY,
                  {"NOLOG", "--version"},
                  "File not found or invalid: NOLOG",
                  "PELLIDOR.ERR"}),
    [](const auto& info) { return std::string(info.param.name); });

// Box characters follow the locale, as the screen's plain transcript does.
TEST_F(OptionRun, HelpWritesTheBannerInTheLocalesCharset) {
  const ProgramRun utf8 =
      run_program(PELLIDOR_BINARY, {"--help"}, dir, with_variable("LC_ALL", "C.UTF-8"));
  EXPECT_EQ(utf8.exit_code, 0);
  EXPECT_NE(utf8.output.find("\xE2\x94\x82 Network Mail Status CleanUp \xE2\x94\x82"),
            std::string::npos)
      << utf8.output;
}

// On a terminal too the answer is plain text: no cursor question, no
// escape sequence, nothing drawn in place.
TEST_F(OptionRun, HelpOnATerminalIsPlainText) {
  for (const char* program : {VANTOLE_BINARY, PELLIDOR_BINARY}) {
    const ProgramRun result = run_on_terminal(program, {"--help"}, dir, {});
    EXPECT_EQ(result.exit_code, 0) << program;
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << program << result.output;
    EXPECT_NE(result.output.find("Syntax: "), std::string::npos) << program << result.output;
  }
}

// An answer that cannot be written ends with the write failure's code.
TEST_F(OptionRun, FullDiskEndsWithTheWriteFailure) {
  for (const char* program : {VANTOLE_BINARY, PELLIDOR_BINARY}) {
    for (const char* option : {"--help", "--version"}) {
      RunOptions options;
      options.output_path = "/dev/full";
      const ProgramRun result = run_program(program, {option}, dir, options);
      EXPECT_EQ(result.exit_code, 101) << program << " " << option;
    }
  }
  EXPECT_EQ(names(), std::vector<std::string>{});
}

}  // namespace
