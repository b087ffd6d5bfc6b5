// The options every Unix tool answers, looked for in the first argument
// only: "--help" and "-h" print the usage text, "--version" the program's
// name and version, each on standard output, with exit code 0 and no
// record in the error file. Every other first argument, one beginning with
// "--" included, is the program's own to take as before, and so are all
// later arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Console;

enum class StandardOption { kNone, kHelp, kVersion };

// The option the command line asks for (the arguments after the program's
// name).
StandardOption standard_option(const std::vector<std::string>& args);

// What a program says for these options.
struct ProgramAbout {
  std::string_view name;     // "vantole"
  std::string_view version;  // the version its banner shows, "3-B"
  // Draws the usage screen on the console, the same code that draws it
  // before a usage error, so that the words cannot drift apart.
  void (*draw_usage)(Console& console);
};

// Answers `option` on standard output. The usage text is the usage screen
// drawn on a screen model and written as a pipe gets it: plain text, every
// row without trailing blanks, no cursor moves and no colour. Returns the
// exit code: 0, or the code of a failed write (101 for a full disk).
int answer_standard_option(StandardOption option, const ProgramAbout& about);
