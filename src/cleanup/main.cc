// pellidor: condenses the days before today of the mail log into summary
// lines. Usage: pellidor [path]HALDO.LOG
#include "cleanup/driver.h"
#include "cleanup/error_records.h"
#include "cleanup/run_context.h"
#include "common/run_end.h"
#include "platform/user_break.h"

int main(int argc, char** argv) {
  // First of all, so that a break at once still ends with its report.
  install_user_break_handler();
  // The run context is large (the conference table) and lives for the whole
  // run: keep it off the stack.
  static CleanupContext context;
  context.args.assign(argv + 1, argv + argc);
  return run_program(
      context.console, [] { run_cleanup(context); },
      [](int code) { return cleanup_exit_handler(context, code); });
}
