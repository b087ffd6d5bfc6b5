// vantole: reads the mail tosser's log and writes the network mail status
// bulletins. Usage: vantole VANTOLE.CFG; vantole --help, --version
#include "common/run_end.h"
#include "common/standard_options.h"
#include "platform/user_break.h"
#include "status/banner.h"
#include "status/config.h"
#include "status/driver.h"
#include "status/error_records.h"
#include "status/run_context.h"

int main(int argc, char** argv) {
  // First of all, so that a break at once still ends with its report.
  install_user_break_handler();
  // The run context is large (the conference table) and lives for the whole
  // run: keep it off the stack.
  static RunContext context;
  context.records.args.assign(argv + 1, argv + argc);
  if (const StandardOption option = standard_option(context.records.args);
      option != StandardOption::kNone)
    return answer_standard_option(option, {"vantole", kStatusVersion, draw_usage_screen});
  return run_program(
      context.records.console, [] { run_status(context); },
      [](int code) { return exit_handler(context.records, code); });
}
