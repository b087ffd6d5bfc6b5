// vantole: reads the mail tosser's log and writes the network mail status
// bulletins. Usage: vantole VANTOLE.CFG
#include "common/console.h"
#include "platform/failure.h"
#include "platform/user_break.h"
#include "status/driver.h"
#include "status/error_log.h"
#include "status/run_context.h"

int main(int argc, char** argv) {
  // The run context is large (the conference table) and lives for the whole
  // run: keep it off the stack.
  static RunContext context;
  for (int i = 1; i < argc; ++i)
    context.args.emplace_back(argv[i]);
  install_user_break_handler();
  open_console(context.console);
  int code = run_to_end([] { run_status(context); });
  return exit_handler(context, code);
}
