// The file calls a program made, in order, as the preloaded fault library
// logs them (FAIL_LOG in tests/support/fail_calls.cc): what tests read to
// check the order of the calls that keep data safe.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct LoggedCall {
  long ms = 0;         // the program's monotonic clock
  std::string call;    // open, fsync, rename, link, unlink or flock
  std::string path;    // absolute, "." components dropped
  std::string detail;  // open's flags, the new name of rename and link, flock's kind
};

// The calls of the log `file` (paths without blanks, as the tests' own
// directories have); empty when there is none.
std::vector<LoggedCall> read_call_log(const std::filesystem::path& file);

// The fail_calls setting that logs a run's calls to `file`.
std::pair<std::string, std::string> call_log_setting(const std::filesystem::path& file);

// Whether the flags of a logged open hold `flag` ("excl", "create").
bool has_flag(const LoggedCall& call, std::string_view flag);

// The index of the first call in [from, to) that `matches`, or -1.
long find_call(const std::vector<LoggedCall>& calls,
               const std::function<bool(const LoggedCall&)>& matches, long from = 0, long to = -1);

// The index of the last call in [from, to) that `matches`, or -1.
long find_last_call(const std::vector<LoggedCall>& calls,
                    const std::function<bool(const LoggedCall&)>& matches, long from = 0,
                    long to = -1);

// The calls as the log has them, one a line: for a failure's message.
std::string call_log_text(const std::vector<LoggedCall>& calls);
