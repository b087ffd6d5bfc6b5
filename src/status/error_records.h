// The status program's records in its error file VANTOLE.ERR (separator
// lines of 62 asterisks; the file's form is in common/error_log.h), its
// orderly termination, used by every fatal condition a module detects
// itself, and its exit handler, which runs at every end of the process. A
// record of a configuration error, in a file that was new:
//
//   **************************************************************
//   Error on: 05-14-95 - 10:42p
//   Rime
//   Command line/configuration option error
//   Command Line: VANTOLE VANTOLE.CFG
//   Vital! Check contents of VANTOLE.CFG for valid entries!
//   **************************************************************
#pragma once

#include <string_view>

#include "common/run_end.h"
#include "status/run_records.h"

// How the status program ends on the screen.
const EndLook& status_end_look();

// Appends one record for the error message field to program_dir +
// "VANTOLE.ERR". Not fatal; a failure to write the record is.
void write_error_record(StatusRecords& records);

// Appends the blanks-in-IMPORT:/EXPORT:-lines record naming `file_name`.
void write_spaces_record(StatusRecords& records, std::string_view file_name);

// Message and "Program Terminated!" on the progress row, the banner, an error
// record, exit code 1.
[[noreturn]] void terminate(StatusRecords& records);

// The usage screen, an error record, exit code 1.
[[noreturn]] void show_usage_and_stop(StatusRecords& records);

// Runs at every end of the process with its exit code: reports abnormal ends
// (screen and record in the current directory's VANTOLE.ERR), restores the
// screen, says on standard error why a run that failed ended
// (common/end_reason.h) and names each error file that could not be
// written, and gives back the code to end with.
int exit_handler(StatusRecords& records, int exit_code);
