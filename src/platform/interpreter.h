// The command interpreter. With COMSPEC set, that program is started
// directly (no shell) with the command tail split at blanks as its
// arguments, its standard output and error on the null device, and the
// caller waits for it. With COMSPEC unset, a built-in interpreter carries out
// the commands the programs send: "/C COPY a b > NUL" copies a file and
// "/C PKZIP.EXE -a -ex BASE FILE > NUL" adds FILE to the archive BASE.ZIP,
// under a free name when its own is taken (no entry is replaced but to
// complete it, see run_builtin_archiver).
// Any other command fails.
// While a COMSPEC child runs, this program ignores SIGINT and SIGTERM (the
// child gets the default dispositions); a break in that window is dropped.
// The child starts with SIGPIPE at its default too, although this program
// ignores it.
#pragma once

#include <string_view>

#include "platform/result.h"

// How a command the interpreter was started for ended. A non-zero exit
// status is the command's own outcome, not a failure of the host.
struct InterpreterOutcome {
  int exit_code = -1;    // its exit status; -1 when it did not end normally
  bool builtin = false;  // the built-in interpreter did the command
};

// Fails, with the DOS code and errno of the failed start, when the COMSPEC
// program cannot be started; nothing is noted (failed_call.h).
Result<InterpreterOutcome> run_command_interpreter(std::string_view command_tail);

// The built-in interpreter's archiver command "PKZIP.EXE -a -ex BASE FILE":
// adds FILE to the archive BASE.ZIP (both DOS paths; created when missing),
// deflated at the best level, as the entry named by FILE's upper-case name
// without its directory. Nothing in the archive is removed, and nothing
// replaced that would lose a byte: when the name is taken (in any case),
// FILE goes under the first free one of NAME.2, NAME.3, ..., unless an
// entry among those names holds FILE's bytes already (nothing is added) or
// holds a strict beginning of them (the log as an interrupted rollover
// archived it, appended to since), which is then brought up to date where
// it stands; add_to_zip tells the rule. So a second rollover of a day, or
// a second board whose log shares the directory, adds to the same archive
// and loses nothing, and a rollover done again after a kill leaves it as
// one clean run would. Fails where add_to_zip does, for a path that names
// no host file (3), and for a FILE that is no regular file (5; the null
// device is archived empty); the archiver's exit code is 0 on success and 1
// on any failure.
Result<void> run_builtin_archiver(std::string_view archive_base, std::string_view file_dos_path);
