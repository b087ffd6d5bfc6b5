// pellidor: condenses the days before today of the mail log into summary
// lines. Usage: pellidor [-q] [path]HALDO.LOG; pellidor --help, --version
#include <string>
#include <utility>
#include <vector>

#include "cleanup/banner.h"
#include "cleanup/driver.h"
#include "cleanup/help_text.h"
#include "cleanup/run_context.h"
#include "cleanup/run_records.h"
#include "common/run_end.h"
#include "common/standard_options.h"
#include "platform/user_break.h"

int main(int argc, char** argv) {
  // First of all, so that a break at once still ends with its report.
  install_user_break_handler();
  // The run context is large (the conference table) and lives for the whole
  // run: keep it off the stack.
  static CleanupContext context;
  CommandLine line = read_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (line.option != StandardOption::kNone)
    return answer_standard_option(line.option, {"pellidor", kCleanupVersion, cleanup_help_text()});
  // The run and its records see the log's path first, as they do without
  // the options.
  context.records.args = std::move(line.operands);
  return run_program(
      context.records.console, line.quiet ? ScreenOutput::kNone : ScreenOutput::kShown,
      [] { run_cleanup(context); },
      [](int code) { return cleanup_exit_handler(context.records, code); });
}
