// The clean-up program's records in PELLIDOR.ERR (the file's form is in
// common/error_log.h), its usage screen's end, its orderly termination and
// its exit handler. A record of a log without a dated line:
//
//   Error in C:\BBS\HALDO.LOG, starting date not found: 08-15-95 - 14:03:22
//   Command Line: PELLIDOR C:\BBS\HALDO.LOG
//   C:\BBS\HALDO.LOG was not altered in any way
//   **********************************************************************
#pragma once

#include <string_view>

#include "common/console.h"

struct CleanupRecords;
class LineReader;

// Puts `message` into the error message field, cut to 79 characters.
void set_cleanup_error_message(CleanupRecords& records, std::string_view message);

// Appends one record for the error message field. Not fatal; a failure to
// write the record is.
void write_cleanup_error_record(CleanupRecords& records);

// The usage screen for the log named (none when log_path is empty), a
// record, exit code 1.
[[noreturn]] void show_cleanup_usage(CleanupRecords& records);

// Message and "Program Terminated!" on the progress row, the banner, the
// record, the mail log closed and the temporary log erased, exit code 1.
[[noreturn]] void cleanup_terminate(CleanupRecords& records, LineReader& log);

// Runs at every end of the process with its exit code: carries over what the
// tosser still wrote to a log that a trim replaced, removes the temporary
// log (the old log is whole), reports abnormal ends on the screen and in
// PELLIDOR.ERR, restores the screen, says on standard error why a run that
// failed ended (common/end_reason.h) and when PELLIDOR.ERR could not be
// written, and gives back the code to end with.
int cleanup_exit_handler(CleanupRecords& records, int exit_code);
