// User break: SIGINT and SIGTERM only set a flag. The programs look at it at
// line and screen-write boundaries and then end with 255 through the exit
// handler, never in the middle of writing a line to a file.
//
// A break also interrupts every wait: the handlers are installed without
// SA_RESTART, so a call that blocks (opening a FIFO for writing, a read or
// write that waits for a pipe, a terminal or a slow disk, a pause) returns
// EINTR. The host layer's one rule for that: when user_break_due(), the wait
// is given up (where the process may end there, by check_user_break; where it
// may not, such as anything a destructor reaches, by giving the error back,
// which dos_error_code then reads as 255); otherwise (checking is off in the
// exit handler, or another signal came) the call is made again. Writes to a
// regular file are never interrupted by a signal, so no line of a file is cut
// by a break; a pipe or terminal that a write waited for may get part of one.
//
// Installing the handlers also sets SIGPIPE to ignored: a write to a pipe
// that nobody reads any more (vantole VANTOLE.CFG | true) then fails with
// EPIPE and ends the run as a failed write (101) instead of killing the
// process. Child processes start with SIGPIPE at its default (interpreter.h).
#pragma once

#include <functional>

#include "platform/break_flag.h"  // the flag these handlers set

// Called first thing at start-up, before anything else runs. SIGINT and
// SIGTERM are unblocked, so a break the starting process had blocked is
// seen as well.
void install_user_break_handler();

// Ends the process with 255 when a break is pending and checking is on.
void check_user_break();

// Calls `start` with every signal blocked in the calling thread, then
// restores the thread's mask: a thread that `start` creates inherits the
// blocked mask, so a break is always the main thread's to see.
void with_signals_blocked(const std::function<void()>& start);
