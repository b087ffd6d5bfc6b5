// The size report below the banner after a rewrite: the log's size in bytes
// and its line count, before and after, each pair with a rule and the
// difference. For 812 and 95 bytes, 21 and 3 lines:
//
//     Start Size: 812
//       End Size:  95
//                 ===
//                 717 bytes smaller
//
//     Start Size:  21
//       End Size:   3
//                 ===
//                  18 lines shorter
//
// All figures end in one column, 14 + the width of the wider size text.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/console.h"

struct SizeChange {
  std::string_view start_size_text;  // bytes before and after, decimal
  std::string_view end_size_text;
  int64_t start_lines = 0;
  int64_t end_lines = 0;
};

// Writes the report from the row below `banner_row` (the banner's bottom
// border) on; the cursor stays at the end of its last row.
void report_size_change(Console& console, int banner_row, const SizeChange& change);
