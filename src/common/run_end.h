// How a run ends, the same way in both programs. Every end of the process
// is a ProcessEnd (platform/failure.h) that unwinds to main; run_program
// then calls the program's exit handler exactly once. Orderly termination
// shows its message and "Program Terminated!" on the progress row with the
// banner below; the exit handler reports an abnormal end (an unexpected
// failure or a user break) on the screen and in the error file, and always
// restores the screen. The two programs differ only in the values of
// EndLook and in the lines of their records.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/banner.h"
#include "common/console.h"
#include "common/error_log.h"
#include "platform/replace_file.h"

struct EndLook {
  const Banner* banner = nullptr;
  int message_colour = kYellow;  // the message line of an orderly termination
  // The abnormal-end report: the text before each of its lines, the colour
  // of its heading "Abnormal Exit", and whether the row below it is cleared
  // before the banner is drawn there.
  std::string_view abnormal_indent;
  int abnormal_heading_colour = kYellow;
  bool clear_before_banner = false;
};

// Opens the console for `output`, runs `run`, then gives the code the run
// ended with to `exit_handler` and returns what that returns: the process's
// exit code. The caller has installed the user-break handler before
// anything else.
int run_program(Console& console, ScreenOutput output, const std::function<void()>& run,
                const std::function<int(int)>& exit_handler);

// At column 1 of `progress_row`: three blanks and the message in the
// message colour, the rest of the row cleared, then "   Program
// Terminated!" and 43 blanks in blinking light red, each with a line end;
// then the banner.
void show_termination(Console& console, const EndLook& look, int progress_row,
                      std::string_view message);

// From column 1 of `row`, each line cleared first: "Abnormal Exit", then
// "User Termination" for a user break, or "Error: " and the code and
// "Please make note of this error and report it!"; then the banner.
void show_abnormal_end(Console& console, const EndLook& look, int row, int exit_code);

// Runs one step of an exit handler: a failure inside it only leaves white as
// the screen colour.
void ignoring_failures(Console& console, const std::function<void()>& step);

// The last steps of every exit handler: the screen's attribute as it was at
// start-up, the cursor shown, one line end, the console closed. Returns the
// code to end with: `exit_code`, or, when a run that had not failed cannot
// write its screen (a full disk, a closed pipe), the code of that failure.
int restore_screen(Console& console, int exit_code);

// What an exit handler takes from its program's records. The references
// are read when the handler needs them: writing the exit record may add an
// unwritten error file.
struct ExitSteps {
  std::string_view program;  // the name before each reason on standard error
  const EndLook& look;
  int abnormal_end_row;  // where an abnormal end is reported
  // Writes the record of an abnormal end (its failures ignored).
  std::function<void(int exit_code)> write_exit_record;
  // Runs after the carry, before the screen: pellidor drops its new log.
  std::function<void()> after_carry;
  const std::vector<std::string>& end_reasons;  // given by an orderly end
  std::string_view record_message;              // the record's, or empty
  const std::vector<UnwrittenFile>& unwritten_error_files;
  std::string_view own_dir;  // see failed_call_reason
};

// The exit handler of both programs: stops the break checking; carries
// over what a tosser still wrote to the log the run replaced (a run that
// cannot has failed); reports an abnormal end on the screen and in the
// record; restores the screen; takes the last look at the replaced log; and
// writes on standard error why the run ended. Returns the process's exit
// code.
int finish_run(Console& console, ReplacedFile& replaced_log, int exit_code, const ExitSteps& steps);
