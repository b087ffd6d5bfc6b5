// What a step of a status run below the driver came to. The step only says
// what happened: the records it would have the error file hold, whether the
// run ends and how, and why. The driver writes the records, shows the end
// on the screen and ends the run (status/driver.cc).
#pragma once

#include <string>
#include <utility>
#include <vector>

// How a step ends the run, if it does.
enum class RunEnding {
  kGoesOn,     // the run goes on
  kTerminate,  // the message and "Program Terminated!", a record, exit code 1
  kUsage,      // the usage screen, a record, exit code 1
  kFailure,    // an unexpected failure: the process ends with exit_code
};

struct [[nodiscard]] StepOutcome {
  // Records written while the run goes on, each the error message of one
  // record, in the order the step met them: "Old log kept as C:\VT020194.LOG".
  std::vector<std::string> notes;
  RunEnding ending = RunEnding::kGoesOn;
  std::string message;  // the end's record (kTerminate; kUsage names its own)
  // Why the run ends, for standard error (common/end_reason.h): `reason`
  // when it is not empty, and the call that failed last when failed_call.
  std::string reason;
  bool failed_call = false;
  int exit_code = 0;  // kFailure's DOS code

  bool goes_on() const { return ending == RunEnding::kGoesOn; }
};

// The run goes on, with `notes` recorded.
inline StepOutcome goes_on(std::vector<std::string> notes = {}) {
  StepOutcome outcome;
  outcome.notes = std::move(notes);
  return outcome;
}

// The run terminates with `message` in its record and `reason` on standard
// error (none when empty).
inline StepOutcome terminates(std::string message, std::string reason = {}) {
  StepOutcome outcome;
  outcome.ending = RunEnding::kTerminate;
  outcome.message = std::move(message);
  outcome.reason = std::move(reason);
  return outcome;
}

// The usage screen ends the run, `reason` on standard error (none when
// empty).
inline StepOutcome shows_usage(std::string reason = {}) {
  StepOutcome outcome;
  outcome.ending = RunEnding::kUsage;
  outcome.reason = std::move(reason);
  return outcome;
}

// An unexpected failure ends the process with `exit_code`.
inline StepOutcome fails_with(int exit_code) {
  StepOutcome outcome;
  outcome.ending = RunEnding::kFailure;
  outcome.exit_code = exit_code;
  return outcome;
}

// `outcome`, with the call that failed last as its reason.
inline StepOutcome for_failed_call(StepOutcome outcome) {
  outcome.failed_call = true;
  return outcome;
}
