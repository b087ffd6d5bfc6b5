// Writing a whole buffer to a descriptor: the one write loop of the host
// layer, used for files, copies and the terminal. A descriptor that would
// block (EAGAIN, a non-blocking terminal or pipe) is waited for with poll and
// written again. A write or a wait that a signal interrupted (EINTR) gives up
// when a break is due (user_break.h) and is repeated otherwise: the caller
// gets EINTR back, whose DOS code is the break's (255), and ends the run as
// the break, or, where it may not end it (a destructor's flush), drops the
// rest. Writes to a regular file are never interrupted, so only a pipe, a
// FIFO or a terminal can be left with part of the bytes.
#pragma once

#include <string_view>

#include "platform/result.h"

// Writes all of `bytes` to `fd`. Fails with the DOS code of a failed write
// and its errno (EINTR: a break is due; the bytes not written yet are not).
// Nothing is noted (failed_call.h): only the caller knows what the
// descriptor is.
Result<void> write_all(int fd, std::string_view bytes);
