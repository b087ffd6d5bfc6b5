// The user-break flag itself: set by the SIGINT/SIGTERM handler, read at
// line and screen-write boundaries and wherever a wait was interrupted.
// Kept apart from the handler and from check_user_break (user_break.h),
// which ends the process, so that the failure codes (failure.h) can read
// the flag without the two depending on each other.
#pragma once

// True when a break is pending and checking is on: what check_user_break
// ends the process for, and what makes an interrupted wait give up.
bool user_break_due();

// The exit handler switches checking off for the rest of the run.
void stop_user_break_checking();

// For tests and for setting the handlers aside around a child process.
bool user_break_pending();
void clear_user_break();
void request_user_break();  // what the signal handler does
