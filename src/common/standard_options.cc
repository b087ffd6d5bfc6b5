/*
 * Splits a command line into leading standard options and the program's own operands, and writes
 * the reply to a help or version request. The answer runs inside run_to_end, whose result becomes
 * the exit code.
 */
#include "common/standard_options.h"

#include <string>

#include "platform/failure.h"
#include "platform/terminal.h"

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  size_t first_operand = 0;
  for (; first_operand < args.size(); ++first_operand) {
    const std::string& arg = args[first_operand];
    StandardOption option = StandardOption::kNone;
    if (arg == "-q" || arg == "--quiet")
      line.quiet = true;
    else if (arg == "--help" || arg == "-h")
      option = StandardOption::kHelp;
    else if (arg == "--version")
      option = StandardOption::kVersion;
    else
      break;
    // The first help or version request wins. "-q" leaves the option at kNone, so "-q --version
    // --help" still records kVersion.
    if (line.option == StandardOption::kNone)
      line.option = option;
  }
  // When every argument was an option, the range is empty and so are the operands.
  line.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(first_operand), args.end());
  return line;
}

int answer_standard_option(StandardOption option, const ProgramAbout& about) {
  return run_to_end([&] {
    const std::string text = option == StandardOption::kVersion
                                 ? std::string(about.name) + " " + std::string(about.version) + "\n"
                                 : std::string(about.help);
    // Plain ASCII: no byte changes in any locale.
    write_plain_text(1, text, Charset::kAscii);
  });
}
