// One status run at a time on a board.
//
// The run takes the lock of its log's directory (platform/run_lock.h) right
// after the configuration is read, before a bulletin, the log or any
// temporary file is touched, and keeps it to its end. A second run waits up
// to a minute for it and then terminates with "<log> is in use by another
// run", having changed nothing. Where no lock can be had the run goes on
// without one.
#pragma once

struct RunContext;

// Takes the lock, or terminates when another run keeps it.
void lock_board(RunContext& context);
