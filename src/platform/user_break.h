// User break: SIGINT and SIGTERM only set a flag. The programs look at it at
// line and screen-write boundaries and then end with 255 through the exit
// handler, never in the middle of writing a line to a file.
//
// Installing the handlers also sets SIGPIPE to ignored: a write to a pipe
// that nobody reads any more (vantole VANTOLE.CFG | true) then fails with
// EPIPE and ends the run as a failed write (101) instead of killing the
// process. Child processes start with SIGPIPE at its default (interpreter.h).
#pragma once

// Called first thing at start-up, before anything else runs. SIGINT and
// SIGTERM are unblocked, so a break the starting process had blocked is
// seen as well.
void install_user_break_handler();

// Ends the process with 255 when a break is pending and checking is on.
void check_user_break();

// The exit handler switches checking off for the rest of the run.
void stop_user_break_checking();

// For tests and for setting the handlers aside around a child process.
bool user_break_pending();
void clear_user_break();
void request_user_break();  // what the signal handler does
