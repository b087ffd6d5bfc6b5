// How a run ends. Both programs end with DOS-style exit codes that batch files
// test. Every end of the process, orderly or not, is a ProcessEnd carrying
// its exit code: it unwinds to the program's main, which runs the program's
// exit handler exactly once and returns the code. Unexpected failures (a
// failed line read or buffered write that no caller could go on after, an
// index out of its declared range, a 32-bit overflow, memory that runs out)
// and the user break reach main the same way from anywhere, with their
// codes. A failure a caller can act on is given back instead, as a Result
// with its DOS code (result.h), and ends the run only where a caller ends
// it with that code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum ExitCode : int {
  kExitSuccess = 0,
  kExitUsage = 1,  // usage screen or orderly termination
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadFault = 100,
  kWriteFault = 101,
  kRangeError = 201,
  kHeapOverflow = 203,  // out of memory
  kArithmeticOverflow = 215,
  kUserBreak = 255,
};

struct ProcessEnd {
  int code;
};

// Ends the process with `code` (through main and the exit handler).
[[noreturn]] void end_process(int code);

// The DOS error code for a failed host operation: 2, 3, 4, 5, or 100 for any
// other failed read and 101 for any other failed write (disk full included).
// A call that a break interrupted (EINTR while a break is pending) is 255,
// the user break, so that a wait given up for a break ends the run as the
// break.
int dos_error_code(int host_errno, bool writing);

// Whether a DOS code says the file is not there (file or path not found),
// as against a file that is there and cannot be used.
inline bool is_not_found(int code) {
  return code == kFileNotFound || code == kPathNotFound;
}

// What the C library says of `host_errno` ("Permission denied") in the C
// locale: the reason given with a failed call on standard error.
std::string host_error_text(int host_errno);

// Ends the process as an unexpected I/O failure with the DOS code of errno.
[[noreturn]] void fail_io(int host_errno, bool writing);

// a + b, or the end of the process with 215 when the 32-bit sum overflows.
int32_t checked_add(int32_t a, int32_t b);

// `index` when low <= index <= high, otherwise the end of the process with 201.
long check_range(long index, long low, long high);

// Runs `body` and gives back the code the process ends with: 0 when `body`
// returns, otherwise the code of the ProcessEnd it raised, or 203 when memory
// ran out.
int run_to_end(const std::function<void()>& body);
