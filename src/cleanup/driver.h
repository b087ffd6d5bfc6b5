// The clean-up program's run (driver.cc shows it whole):
//
//   start the screen     the clock, the display, the progress row
//   open the log         the usage screen when none is named or it does
//                        not open
//   take the board       the run lock, what killed runs left behind
//   check the log        room for its size, not empty
//   begin the new log    the temporary log LOG.$$$ beside the log
//   trim the log         trim.h: the Import and the Export pass
//   show the outcome     and after a trim the size report
//
// Exit codes: 0 whenever the run ends normally, whatever the outcome; 1
// after the usage screen or an orderly termination; 255 after a user break;
// other values are unexpected failures (failure.h).
#pragma once

struct CleanupContext;

// The whole run; ends the process (returns normally for exit code 0).
void run_cleanup(CleanupContext& context);
