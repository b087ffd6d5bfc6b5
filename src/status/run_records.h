// What ending a status run needs, in one place: where its error file is,
// what a record names (the network, the log, the command line, the date and
// time of the start), the screen with its progress row, the error message
// field, and what must still be done as the process ends. Only the driver
// and main take these records: the modules below the driver take plain data
// and say what happened in their outcomes (status/step_outcome.h).
//
// Then the records in the error file VANTOLE.ERR (separator lines of 62
// asterisks; the file's form is in common/error_log.h), the orderly
// termination, by which the driver ends the run for every fatal condition
// a step reports, and the exit handler, which runs at every end of the
// process. A record of a configuration error, in a file that was new:
//
//   **************************************************************
//   Error on: 05-14-95 - 10:42p
//   Rime
//   Command line/configuration option error
//   Command Line: VANTOLE VANTOLE.CFG
//   Vital! Check contents of VANTOLE.CFG for valid entries!
//   **************************************************************
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "common/error_log.h"
#include "common/run_end.h"
#include "platform/replace_file.h"
#include "status/config.h"

struct StatusRecords {
  std::vector<std::string> args;  // command-line arguments after the options
  Console console;
  RunClock clock;           // run_date, run_weekday, run_time: read once at start-up
  int progress_row = 1;     // the row of the "Working" line
  std::string program_dir;  // where VANTOLE.ERR goes: at most 128, as found, ends in "\"
  // What the records name, set as the configuration is read: a record
  // written before a value is read shows it empty.
  RecordNames names;
  std::string error_message;  // at most 79 characters
  // Why the run ends, one reason per failure, given as an orderly end is
  // decided; written on standard error as the run ends
  // (common/end_reason.h).
  std::vector<std::string> end_reasons;
  // The error files that could not be written, named on standard error as
  // the run ends.
  std::vector<UnwrittenFile> unwritten_error_files;
  // The log a rollover replaced, kept open to carry over what the tosser
  // still writes to it until the run ends.
  ReplacedFile replaced_log;
};

// The error file in `dir`: VANTOLE.ERR, between separator lines of 62
// asterisks. The records go to the one in program_dir, the exit handler's
// to the one in the current directory.
ErrorLog status_error_log(std::string_view dir);

// Puts `message` into the error message field, cut to 79 characters.
void set_error_message(StatusRecords& records, std::string_view message);

// Adds a reason the run ends for, without the program's name: "HALDO.LOG
// is in use by another run".
void add_end_reason(StatusRecords& records, std::string reason);

// Adds the failed call that the run ends for, a path in program_dir shown
// as its host path: "cannot create PCB/BLT1: No such file or directory".
void add_failed_call_reason(StatusRecords& records);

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
