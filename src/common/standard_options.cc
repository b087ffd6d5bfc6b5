#include "common/standard_options.h"

#include <string>

#include "common/console.h"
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
    if (line.option == StandardOption::kNone)
      line.option = option;
  }
  line.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(first_operand), args.end());
  return line;
}

int answer_standard_option(StandardOption option, const ProgramAbout& about) {
  return run_to_end([&] {
    if (option == StandardOption::kVersion) {
      write_plain_text(1, std::string(about.name) + " " + std::string(about.version) + "\n",
                       Charset::kAscii);
      return;
    }
    // A console of the PC's 25 rows that is written as plain text when it
    // is closed, as it is off a terminal.
    Console console;
    open_model_console(console, kPcRows, 1, plain_text_host());
    console.plain_output = true;
    about.draw_usage(console);
    close_console(console);
  });
}
