// Fuzz target: the mail log's line forms. Any bytes as a line: the dated
// line check, the text column, the first line's layout and both area-line
// parsers never read outside the line, and what they give back lies inside
// it and keeps the limits the parsers promise.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/mail_log.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::require;

bool inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string_view buffer = line_buffer(line);
  require(buffer.size() <= kLineBufferSize);

  const bool dated = is_dated_line(buffer);
  require(!dated || (buffer[2] == '-' && buffer[5] == '-'));
  require(inside(line_date(buffer), buffer) && line_date(buffer).size() <= 8);

  const int column = log_text_column(buffer);
  require(column == 0 || (column >= 11 && static_cast<size_t>(column) <= buffer.size() + 1));
  const FirstLineLayout layout = first_line_layout(buffer);
  require(layout.text_column == column);
  require(inside(layout.date, buffer) && inside(layout.time, buffer));
  require(layout.time.find(' ') == std::string_view::npos);

  for (int text_column : {column, 19, 1, 0, -5, 250}) {
    for (Direction direction : {Direction::kImport, Direction::kExport}) {
      const AreaLine area = parse_area_line(direction, buffer, text_column);
      require(inside(area.name, buffer));
      require(area.name.size() <= 24);
      require(!area.name.empty() || area.count == 0);
    }
  }
  (void)decimal_value(buffer);
  return 0;
}
