// The clean-up program's records in PELLIDOR.ERR in the current directory
// (separator lines of 70 asterisks; the file's form is in
// common/error_log.h), its orderly termination and its exit handler. A
// record of a log without a dated line:
//
//   Error in C:\BBS\HALDO.LOG, starting date not found: 08-15-95 - 14:03:22
//   Command Line: PELLIDOR C:\BBS\HALDO.LOG
//   C:\BBS\HALDO.LOG was not altered in any way
//   **********************************************************************
#pragma once

#include <string_view>

#include "common/error_log.h"
#include "common/run_end.h"

struct CleanupContext;

ErrorLog cleanup_error_log();

// How the clean-up program ends on the screen.
const EndLook& cleanup_end_look();

// Puts `message` into the error message field, cut to 79 characters.
void set_cleanup_error_message(CleanupContext& context, std::string_view message);

// Appends one record for the error message field. Not fatal; a failure to
// write the record is.
void write_cleanup_error_record(CleanupContext& context);

// Closes and erases the temporary log; a failure leaves `failure_colour` as
// the screen colour and nothing else.
void erase_temp_log(CleanupContext& context, int failure_colour);

// Message and "Program Terminated!" on the progress row, the banner, the
// record, the temporary log erased, exit code 1.
[[noreturn]] void cleanup_terminate(CleanupContext& context);

// Runs at every end of the process with its exit code: reports abnormal ends
// on the screen and in PELLIDOR.ERR, restores the screen, says on standard
// error when PELLIDOR.ERR could not be written and gives back the code to
// end with. The temporary log is removed: the old log is whole.
int cleanup_exit_handler(CleanupContext& context, int exit_code);
