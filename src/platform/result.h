// What a call of the host layer that can fail gives back: its value, or the
// failure instead, in one shape for every such call. A failure is the DOS
// code (failure.h) that a run ends with when no caller handles it, and the
// host's errno behind it, which a line on standard error gives as the
// reason; the record of what the call did and on which file is kept apart
// (failed_call.h), by the calls that work on a named file.
//
// A call gives back its value or a Failure as they are ("return size;",
// "return note_failed_call(...);"): the constructors take either. The type
// is [[nodiscard]]: a caller that has no use for a failure says why where
// it drops the result, as "(void)call();  // why".
//
// A failure that no caller can handle is not given back: a line reader's
// read, a writer's buffered write and a tail copy end the process with the
// DOS code at once (end_process), which unwinds to main and the program's
// exit handler.
#pragma once

#include <utility>

struct Failure {
  int code = 0;        // the DOS code; 0 when nothing failed
  int host_errno = 0;  // the host's errno; 0 where this layer refused the call itself
};

template <typename T>
struct [[nodiscard]] Result {
  T value{};        // the call's value; T{} after a failure
  Failure failure;  // code 0: the call succeeded

  Result() = default;
  Result(T given) : value(std::move(given)) {}
  Result(Failure failed) : failure(failed) {}
  bool ok() const { return failure.code == 0; }
};

// The result of a call that gives back nothing but whether it succeeded.
template <>
struct [[nodiscard]] Result<void> {
  Failure failure;

  Result() = default;
  Result(Failure failed) : failure(failed) {}
  bool ok() const { return failure.code == 0; }
};
