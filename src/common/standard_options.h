// The options of both programs, looked for before the program's own
// argument (the configuration file, the log): "-q" and "--quiet" run
// without a word on standard output; "--help" and "-h" print the help
// text, "--version" the program's name and version, each on standard
// output, with exit code 0 and no record in the error file. The first
// argument that is none of these (in another case, "--" and every other
// argument beginning with "-" included) is the program's own argument, as
// it always was, and so are all the arguments after it: a batch file's
// `vantole VANTOLE.CFG` means what it meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class StandardOption { kNone, kHelp, kVersion };

struct CommandLine {
  StandardOption option = StandardOption::kNone;  // the first of --help, -h and --version
  bool quiet = false;                             // -q or --quiet
  // The arguments from the program's own on: what the run reads and its
  // records quote.
  std::vector<std::string> operands;
};

// The command line's arguments after the program's name, sorted out.
[[nodiscard]] CommandLine read_command_line(const std::vector<std::string>& args);

// What a program says for --help and --version.
struct ProgramAbout {
  std::string_view name;     // "vantole"
  std::string_view version;  // the version its banner shows, "3-B"
  std::string_view help;     // the help text, plain ASCII lines
};

// Answers `option` on standard output. Returns the exit code: 0, or the
// code of a failed write (101 for a full disk).
[[nodiscard]] int answer_standard_option(StandardOption option, const ProgramAbout& about);
