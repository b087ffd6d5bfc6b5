#include "common/standard_options.h"

#include <string>

#include "common/console.h"
#include "platform/failure.h"
#include "platform/terminal.h"

StandardOption standard_option(const std::vector<std::string>& args) {
  if (args.empty())
    return StandardOption::kNone;
  const std::string& first = args.front();
  if (first == "--help" || first == "-h")
    return StandardOption::kHelp;
  if (first == "--version")
    return StandardOption::kVersion;
  return StandardOption::kNone;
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
