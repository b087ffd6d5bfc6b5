#include "status/run_records.h"

#include <utility>

#include "common/end_reason.h"
#include "platform/failed_call.h"

namespace {

constexpr std::string_view kErrorFileName = "VANTOLE.ERR";
constexpr size_t kSeparatorWidth = 62;

}  // namespace

ErrorLog status_error_log(std::string_view dir) {
  return {std::string(dir) + std::string(kErrorFileName), kSeparatorWidth};
}

void set_error_message(StatusRecords& records, std::string_view message) {
  records.error_message = error_message_text(message);
}

void add_end_reason(StatusRecords& records, std::string reason) {
  records.end_reasons.push_back(std::move(reason));
}

void add_failed_call_reason(StatusRecords& records) {
  add_end_reason(records, failed_call_reason(last_failed_call(), records.program_dir));
}
