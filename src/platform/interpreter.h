// The command interpreter. With COMSPEC set, that program is started
// directly (no shell) with the command tail split at blanks as its
// arguments, its standard output and error on the null device, and the
// caller waits for it. With COMSPEC unset, a built-in interpreter carries out
// the commands the programs send: "/C COPY a b > NUL" copies a file (the
// archiver command comes with the rollover). Any other command fails.
#pragma once

#include <string_view>

struct InterpreterOutcome {
  bool started = false;  // the interpreter could be started
  int exit_code = -1;    // its exit status; -1 when it did not end normally
};

InterpreterOutcome run_command_interpreter(std::string_view command_tail);
