// Outside commands that the tests of the manual pages, the install rules,
// the package and the example units run: a shell command line with its
// standard output and error together, in the clean environment of the
// program runs (support/e2e.h).
#pragma once

#include <filesystem>
#include <string>

#include "support/e2e.h"

// Runs `command` with /bin/sh in `cwd`; the output holds what it wrote to
// standard output and standard error.
inline ProgramRun run_shell(const std::string& command, const std::filesystem::path& cwd,
                            const RunOptions& options = {}) {
  return run_program("/bin/sh", {"-c", "exec 2>&1; " + command}, cwd, options);
}

// Whether `name` is a command on the clean environment's PATH.
inline bool have_command(const std::string& name) {
  return run_shell("command -v " + name + " >/dev/null", "/").exit_code == 0;
}
