/*
 * Parses the fault library's text log into one record a line, which tests search by index and
 * print back on failure.
 */
#include "support/call_log.h"

#include <fstream>
#include <sstream>

std::vector<LoggedCall> read_call_log(const std::filesystem::path& file) {
  std::vector<LoggedCall> calls;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    LoggedCall call;
    fields >> call.ms >> call.call >> call.path;
    // Takes the rest of the line, blanks included; a line that ends after its path leaves the
    // detail empty.
    std::getline(fields >> std::ws, call.detail);
    calls.push_back(std::move(call));
  }
  return calls;
}

std::pair<std::string, std::string> call_log_setting(const std::filesystem::path& file) {
  // Absolute, because run_program changes directory before exec and a relative name would then
  // point elsewhere.
  return {"FAIL_LOG", std::filesystem::absolute(file).string()};
}

bool has_flag(const LoggedCall& call, std::string_view flag) {
  std::string_view flags = call.detail;
  while (!flags.empty()) {
    const size_t bar = flags.find('|');
    // Whole names are compared: in "create|excl", "excl" differs from "create", then equals the
    // rest, which has no bar.
    if (flags.substr(0, bar) == flag)
      return true;
    flags = bar == std::string_view::npos ? std::string_view() : flags.substr(bar + 1);
  }
  return false;
}

long find_call(const std::vector<LoggedCall>& calls,
               const std::function<bool(const LoggedCall&)>& matches, long from, long to) {
  // A `to` of 0 or more is not clamped, so it must not exceed calls.size().
  const long end = to < 0 ? static_cast<long>(calls.size()) : to;
  for (long k = from < 0 ? 0 : from; k < end; ++k) {
    if (matches(calls[static_cast<size_t>(k)]))
      return k;
  }
  return -1;
}

long find_last_call(const std::vector<LoggedCall>& calls,
                    const std::function<bool(const LoggedCall&)>& matches, long from, long to) {
  const long end = to < 0 ? static_cast<long>(calls.size()) : to;
  // A signed index can step below 0 to end the loop; an empty list starts it at -1.
  for (long k = end - 1; k >= (from < 0 ? 0 : from); --k) {
    if (matches(calls[static_cast<size_t>(k)]))
      return k;
  }
  return -1;
}

std::string call_log_text(const std::vector<LoggedCall>& calls) {
  std::string text;
  for (const LoggedCall& call : calls)
    text += std::to_string(call.ms) + " " + call.call + " " + call.path + " " + call.detail + "\n";
  return text;
}
