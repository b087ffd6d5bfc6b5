// The old days of the mail log counted in one read for both passes of the
// trim, over ranges read by threads of their own and merged in log order
// (common/log_ranges.h).
//
// The trim's passes read the log line by line, once per direction, up to
// the first line of today, and settle as they go what the old days hold: a
// new month before today (the rollover must come first), a table that
// fills, a count that overflows, a Ctrl-Z, a failed read, a user break. The
// old-days scan takes the common case (none of those) and gives what the
// two passes would count, the names in the order the passes meet them; on
// any of those its result is not exact, and the passes read the log line by
// line as they always did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_ranges.h"

struct OldDaysSettings {
  int text_column = 0;
  std::string_view today;       // MM-DD-YY
  std::string_view first_date;  // of the old log's first dated line
};

struct OldDays {
  // False when the stretch holds something only the line-by-line passes
  // settle exactly: the rest is then not to be used.
  bool exact = true;
  // Per direction (import first), the names in the order they first appear
  // and their counts (in month_count).
  std::array<std::vector<ConferenceTally>, 2> tallies;
  int64_t lines = 0;  // lines read, the first line of today included
  bool found_today = false;
  int64_t today_offset = -1;  // where the first line of today begins
  std::string last_date;      // of the last dated line before today; empty: none
};

// Counts the lines of [begin, end) of `fd` (begin the line after the old
// log's first dated line, end just after a line end) in up to `threads`
// ranges, up to the first line of today.
OldDays scan_old_days(int fd, int64_t begin, int64_t end, const OldDaysSettings& settings,
                      int threads);

// True when the counts of `old_days` fit the table's 32 bits and its names,
// both directions together, fill fewer than all of the table's slots.
bool old_days_fit_the_table(const OldDays& old_days);
