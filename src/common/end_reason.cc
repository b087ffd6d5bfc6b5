#include "common/end_reason.h"

#include "platform/ascii.h"
#include "platform/failure.h"
#include "platform/standard_error.h"

namespace {

// True when `cause` is the failure to write one of the error files that the
// run names on standard error anyway.
bool is_unwritten_error_file(const FailedCall& cause, const std::vector<UnwrittenFile>& unwritten) {
  for (const UnwrittenFile& file : unwritten) {
    if (cause.path == file.dos_path)
      return true;
  }
  return false;
}

}  // namespace

RunEnd run_end_now(int exit_code) {
  return {exit_code, last_failed_call()};
}

std::string exit_code_meaning(int exit_code) {
  std::string_view meaning;
  switch (exit_code) {
    case kUserBreak:
      return "stopped by a user break";
    case kFileNotFound:
      meaning = "a file was not found";
      break;
    case kPathNotFound:
      meaning = "a path was not found";
      break;
    case kTooManyOpenFiles:
      meaning = "too many files were open";
      break;
    case kAccessDenied:
      meaning = "access was denied";
      break;
    case kReadFault:
      meaning = "a read failed";
      break;
    case kWriteFault:
      meaning = "a write failed or the disk is full";
      break;
    case kRangeError:
      meaning = "a value was out of its range";
      break;
    case kHeapOverflow:
      meaning = "memory ran out";
      break;
    case kArithmeticOverflow:
      meaning = "an arithmetic overflow";
      break;
    default:
      return "ended with error " + std::to_string(exit_code);
  }
  return std::string(meaning) + " (error " + std::to_string(exit_code) + ")";
}

std::string failed_call_reason(const FailedCall& call, std::string_view own_dir) {
  if (own_dir.empty() || !call.path.starts_with(own_dir))
    return failed_call_text(call);
  std::string host_path(own_dir.substr(0, own_dir.size() - 1));
  host_path += '/';
  host_path.append(std::string_view(call.path).substr(own_dir.size()));
  return failed_call_text(call, host_path);
}

std::vector<std::string> end_reason_lines(const RunEnd& end, const std::vector<std::string>& given,
                                          std::string_view message,
                                          const std::vector<UnwrittenFile>& unwritten,
                                          std::string_view own_dir) {
  if (end.exit_code == kExitSuccess)
    return {};
  std::vector<std::string> lines = given;
  if (end.exit_code == kExitUsage) {
    if (lines.empty() && !message.empty())
      lines.emplace_back(message);
    return lines;
  }
  // A call that a break interrupted fails with the break's code: the break
  // is the reason.
  if (end.exit_code != kUserBreak && end.cause.code == end.exit_code) {
    if (!is_unwritten_error_file(end.cause, unwritten))
      lines.push_back(failed_call_reason(end.cause, own_dir));
  } else {
    lines.push_back(exit_code_meaning(end.exit_code));
  }
  return lines;
}

// A reason may quote a configuration line or a path as written: a control
// byte in it would reach the operator's terminal, so each one shows as "?".
void report_end_reasons(std::string_view program, const std::vector<std::string>& reasons) {
  for (const std::string& reason : reasons) {
    std::string line = std::string(program) + ": " + reason;
    for (char& c : line) {
      if (is_control_byte(c))
        c = '?';
    }
    write_standard_error_line(line);
  }
}
