#include "status/run_records.h"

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
