// The ErrorLog VANTOLE.ERR: an appending DOS text file of records separated
// by a line of 62 asterisks, the orderly termination used by every fatal
// condition a module detects itself, and the exit handler that runs at every
// end of the process.
#pragma once

#include <string>
#include <string_view>

struct RunContext;

// Puts `message` into the error message field, cut to 79 characters.
void set_error_message(RunContext& context, std::string_view message);

// Appends one record for the error message field to program_dir +
// "VANTOLE.ERR". Not fatal; a failure to write the record is.
void write_error_record(RunContext& context);

// Appends the blanks-in-IMPORT:/EXPORT:-lines record naming `file_name`.
void write_spaces_record(RunContext& context, std::string_view file_name);

// Message and "Program Terminated!" on the progress row, the banner, an error
// record, exit code 1.
[[noreturn]] void terminate(RunContext& context);

// Runs at every end of the process with its exit code: reports abnormal ends
// (screen and record in the current directory's VANTOLE.ERR), restores the
// screen and gives back the code to end with.
int exit_handler(RunContext& context, int exit_code);
