// --help, -h and --version of the three programs, run for real: the help
// text or the version on standard output with exit code 0 and no record;
// a run without arguments still draws the usage screen; every other
// argument as it always was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/status_board.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

const char* const kPrograms[] = {"vantole", "pellidor", "lumivard"};

// A clean environment with `name` set to `value`.
RunOptions with_variable(const std::string& name, const std::string& value) {
  RunOptions options;
  options.env = {{name, value}};
  return options;
}

// The lines of `text`, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size())
    lines.push_back(text.substr(start));
  return lines;
}

std::string_view without_indent(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  return line;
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
  // A run in the directory, which is the status program's own directory
  // too, so that its error file would land there.
  ProgramRun run(const std::string& program, const std::vector<std::string>& args,
                 RunOptions options = {}) {
    options.env.emplace_back("VANTOLE", dir.string());
    return run_program(build_path(program), args, dir, options);
  }
  fs::path dir;
};

struct HelpCase {
  const char* program;
  const char* synopsis;  // the first line
  std::vector<std::string> options;
  std::vector<std::string> usage_error;  // a command line the program refuses
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.program;
}

class Help : public OptionRun, public ::testing::WithParamInterface<HelpCase> {};

// The help text: the synopsis first, a line for each option, the exit code
// of a usage error as the program really ends with it, and last the manual
// page to read; plain ASCII in 80 columns.
TEST_P(Help, DescribesTheProgram) {
  const HelpCase& c = GetParam();
  const ProgramRun help = run(c.program, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(names(), std::vector<std::string>{});
  EXPECT_EQ(run(c.program, {"-h"}).output, help.output);

  const std::vector<std::string> lines = lines_of(help.output);
  ASSERT_GE(lines.size(), 2u) << help.output;
  EXPECT_EQ(lines.front(), c.synopsis);
  for (const std::string& option : c.options) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              return line.starts_with(" ") &&
                                     without_indent(line).starts_with(option + " ");
                            }))
        << option << "\n"
        << help.output;
  }
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) {
      return ch >= ' ' && ch <= '~';
    })) << line;
  }

  const ProgramRun refused = run(c.program, c.usage_error);
  ASSERT_NE(refused.exit_code, 0);
  const std::string code = std::to_string(refused.exit_code) + " ";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) {
                            return without_indent(line).starts_with(code) &&
                                   line.find("usage error") != std::string::npos;
                          }))
      << code << "\n"
      << help.output;

  EXPECT_TRUE(lines.back().starts_with("See "));
  EXPECT_NE(lines.back().find(std::string(c.program) + "(1)"), std::string::npos) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Help,
    ::testing::Values(HelpCase{"vantole",
                               "Usage: vantole [-q] CONFIGURATION",
                               {"-q, --quiet", "-h, --help", "--version"},
                               {}},
                      HelpCase{"pellidor",
                               "Usage: pellidor [-q] LOG",
                               {"-q, --quiet", "-h, --help", "--version"},
                               {}},
                      HelpCase{"lumivard",
                               "Usage: lumivard [--format FORMAT] [--html] [FILE...]",
                               {"-f, --format FORMAT", "--html", "-h, --help", "--version"},
                               {"--colour"}}),
    [](const auto& info) { return std::string(info.param.program); });

// The help comes whatever other options stand beside it, and before the
// program's argument only.
TEST_F(OptionRun, HelpAmongTheOptions) {
  for (const char* program : {"vantole", "pellidor"}) {
    SCOPED_TRACE(program);
    const std::string help = run(program, {"--help"}).output;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-q", "--help"},
                                                 {"--quiet", "-h", "HALDO.LOG"},
                                                 {"-h", "NONE.CFG"}}) {
      const ProgramRun result = run(program, args);
      EXPECT_EQ(result.exit_code, 0) << testing::PrintToString(args);
      EXPECT_EQ(result.output, help) << testing::PrintToString(args);
    }
  }
  EXPECT_EQ(names(), std::vector<std::string>{});
}

// A run without arguments still draws the usage screen that batch files
// and the records know, byte for byte, with its record and exit code 1.
TEST(NoArguments, DrawTheUsageScreenAsBefore) {
  const Board board = make_board();
  RunOptions options;
  options.faketime = kToday;
  const ProgramRun status = run_vantole(board, {}, options);
  EXPECT_EQ(status.exit_code, 1);
  EXPECT_EQ(status.output, read_bytes(fixture_path("e2e/failures/no_argument/screen.txt")));
  EXPECT_TRUE(file_exists(board.dir / "VANTOLE.ERR"));
  const ProgramRun cleanup = run_program(PELLIDOR_BINARY, {}, board.dir, options);
  EXPECT_EQ(cleanup.exit_code, 1);
  EXPECT_EQ(cleanup.output, read_bytes(fixture_path("e2e/cleanup/usage_no_argument/screen.txt")));
  EXPECT_TRUE(file_exists(board.dir / "PELLIDOR.ERR"));
  remove_board(board);
}

struct VersionCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* output;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << c.name;
}

class Version : public OptionRun, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(Version, OnStandardOutputWithoutARecord) {
  const VersionCase& c = GetParam();
  const ProgramRun result = run(c.program, c.args);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Options, Version,
    ::testing::Values(VersionCase{"Vantole", "vantole", {"--version"}, "vantole 3-B\n"},
                      // The first of --version and --help decides.
                      VersionCase{
                          "VantoleFirst", "vantole", {"--version", "--help"}, "vantole 3-B\n"},
                      VersionCase{"VantoleQuiet", "vantole", {"-q", "--version"}, "vantole 3-B\n"},
                      VersionCase{"Pellidor", "pellidor", {"--version"}, "pellidor 3-A\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Arguments that are no option of these: a first argument beginning with
// "-" or "--" that is not one of them (in another case too) is the
// configuration's or the log's name, as before: the usage screen, a
// record, exit code 1; an option after that argument is ignored as every
// later argument is.
struct UsageCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* screen_shows;
  const char* error_file;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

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
        UsageCase{"VantoleUpperQuiet", VANTOLE_BINARY, {"-Q"}, "Syntax: VANTOLE", "VANTOLE.ERR"},
        UsageCase{"VantoleQuietLater",
                  VANTOLE_BINARY,
                  {"NONE.CFG", "-q"},
                  "Syntax: VANTOLE",
                  "VANTOLE.ERR"},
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
                  "PELLIDOR.ERR"},
        UsageCase{"PellidorQuietLater",
                  PELLIDOR_BINARY,
                  {"NOLOG", "--quiet"},
                  "File not found or invalid: NOLOG",
                  "PELLIDOR.ERR"}),
    [](const auto& info) { return std::string(info.param.name); });

// The help is plain ASCII: the same bytes in every locale.
TEST_F(OptionRun, HelpIsTheSameInEveryLocale) {
  for (const char* program : kPrograms) {
    const ProgramRun cp437 = run(program, {"--help"});
    for (const char* locale : {"C.UTF-8", "C", "en_US.ISO-8859-1"}) {
      const ProgramRun other = run(program, {"--help"}, with_variable("LC_ALL", locale));
      EXPECT_EQ(other.output, cp437.output) << program << " " << locale;
    }
  }
}

// On a terminal too the answer is plain text: no cursor question, no
// escape sequence, nothing drawn in place.
TEST_F(OptionRun, HelpOnATerminalIsPlainText) {
  for (const char* program : kPrograms) {
    const ProgramRun result = run_on_terminal(build_path(program), {"--help"}, dir, {});
    EXPECT_EQ(result.exit_code, 0) << program;
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << program << result.output;
    EXPECT_TRUE(result.output.starts_with("Usage: ")) << program << result.output;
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
