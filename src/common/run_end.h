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
#include <string_view>

#include "common/banner.h"
#include "common/console.h"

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
