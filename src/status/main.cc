// vantole: reads the mail tosser's log and writes the network mail status
// bulletins. Usage: vantole [-q] VANTOLE.CFG; vantole --help, --version
#include <string>
#include <utility>
#include <vector>

#include "common/run_end.h"
#include "common/standard_options.h"
#include "platform/user_break.h"
#include "status/banner.h"
#include "status/driver.h"
#include "status/help_text.h"
#include "status/run_context.h"
#include "status/run_records.h"

int main(int argc, char** argv) {
  // First of all, so that a break at once still ends with its report.
  install_user_break_handler();
  // The run context is large (the conference table) and lives for the whole
  // run: keep it off the stack.
  static RunContext context;
  CommandLine line = read_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (line.option != StandardOption::kNone)
    return answer_standard_option(line.option, {"vantole", kStatusVersion, status_help_text()});
  // The run and its records see the configuration argument first, as they
  // do without the options.
  context.records.args = std::move(line.operands);
  return run_program(
      context.records.console, line.quiet ? ScreenOutput::kNone : ScreenOutput::kShown,
      [] { run_status(context); }, [](int code) { return exit_handler(context.records, code); });
}
