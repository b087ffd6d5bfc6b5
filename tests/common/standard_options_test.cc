#include "common/standard_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options come before the program's own argument; from the first
// argument that is none of them on, everything is the program's, as it
// always was.
TEST(ReadCommandLine, OptionsBeforeTheProgramsOwnArguments) {
  using Args = std::vector<std::string>;
  const struct {
    Args args;
    StandardOption option;
    bool quiet;
    Args operands;
  } cases[] = {
      {{}, StandardOption::kNone, false, {}},
      {{"VANTOLE.CFG"}, StandardOption::kNone, false, {"VANTOLE.CFG"}},
      {{"-q", "VANTOLE.CFG"}, StandardOption::kNone, true, {"VANTOLE.CFG"}},
      {{"--quiet", "HALDO.LOG"}, StandardOption::kNone, true, {"HALDO.LOG"}},
      {{"-q"}, StandardOption::kNone, true, {}},
      {{"-q", "--quiet", "X.CFG", "Y"}, StandardOption::kNone, true, {"X.CFG", "Y"}},
      // After the program's argument an option is an ignored argument.
      {{"VANTOLE.CFG", "-q"}, StandardOption::kNone, false, {"VANTOLE.CFG", "-q"}},
      {{"X.CFG", "--help"}, StandardOption::kNone, false, {"X.CFG", "--help"}},
      // Anything else is the program's argument, as before: other cases,
      // other options, "--" and "-" are file names.
      {{"-Q", "X.CFG"}, StandardOption::kNone, false, {"-Q", "X.CFG"}},
      {{"--QUIET"}, StandardOption::kNone, false, {"--QUIET"}},
      {{"--HELP"}, StandardOption::kNone, false, {"--HELP"}},
      {{"--verbose"}, StandardOption::kNone, false, {"--verbose"}},
      {{"-qh"}, StandardOption::kNone, false, {"-qh"}},
      {{"--", "-q"}, StandardOption::kNone, false, {"--", "-q"}},
      {{"-q", "-"}, StandardOption::kNone, true, {"-"}},
      {{"-q", ""}, StandardOption::kNone, true, {""}},
      // Help and version: the first of them decides.
      {{"--help"}, StandardOption::kHelp, false, {}},
      {{"-h", "HALDO.LOG"}, StandardOption::kHelp, false, {"HALDO.LOG"}},
      {{"-q", "--help"}, StandardOption::kHelp, true, {}},
      {{"--help", "-q"}, StandardOption::kHelp, true, {}},
      {{"--version"}, StandardOption::kVersion, false, {}},
      {{"--version", "--help"}, StandardOption::kVersion, false, {}},
      {{"-h", "--version"}, StandardOption::kHelp, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = read_command_line(c.args);
    EXPECT_EQ(line.option, c.option);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.operands, c.operands);
  }
}

}  // namespace
