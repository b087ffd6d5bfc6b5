// Both directions of the mail log counted in one read, over ranges of the
// log read by threads of their own and merged in log order.
//
// The sequential scan (scanner.h) reads the log once per direction and
// settles everything as it goes: the month turn, a table that fills, a
// count that overflows, a Ctrl-Z, a failed read, a user break. The range
// scan takes the common case (none of those) and gives the same counts, the
// same slot order and the same last date and last import time as the two
// sequential passes would; whenever one of those cases is met anywhere, its
// result is not exact and the caller scans sequentially, which then ends
// the run at the same line with the same code and record as it always did.
//
// Every range begins with a dated line, so each range knows the current
// date from its first line on; the first range begins with the log's first
// dated line, which is counted like every later line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_index.h"
#include "common/line_block.h"
#include "common/log_ranges.h"
#include "common/mail_log.h"
#include "platform/text_file.h"

// What the counting of a line needs to know of the log and the run.
struct RangeScanSettings {
  int text_column = 0;
  std::string_view today;       // the run date, MM-DD-YY
  std::string_view start_date;  // the date of the log's first dated line
};

// What the lines of one stretch of the log gave, both directions.
struct BothDirections {
  // False when the stretch holds something only the sequential scan
  // settles exactly (see above): the rest is then not to be used.
  bool exact = true;
  // Per direction (Direction::kImport first), in the order the names first
  // appear.
  std::array<std::vector<ConferenceTally>, 2> tallies;
  int64_t lines = 0;         // lines counted, the first dated line included
  std::string current_date;  // of the last dated line; empty: none was read
  // An import of today was counted while the current date was today.
  bool import_of_today = false;
  // Columns 10-14 of the last import area line dated today, when there was
  // one (what the scanner turns into the last import time).
  bool has_import_time = false;
  std::string import_time_field;
};

// The counts of one thread while it reads: a table per direction like the
// program's conference table, with 64-bit counts.
struct RangeCounter {
  struct Table {
    ConferenceNames name;
    ConferenceIndex index;
    int highest_slot = 0;
    std::array<int64_t, kConferenceSlots + 1> month_count{};
    std::array<int64_t, kConferenceSlots + 1> today_count{};
  };
  RangeScanSettings settings;
  std::array<Table, 2> table;
  bool exact = true;
  int64_t lines = 0;
  char current_date[8] = {};
  size_t current_date_size = 0;
  bool import_of_today = false;
  bool has_import_time = false;
  char import_time[5] = {};
  size_t import_time_size = 0;
  // The block a range is read into and its marks (count_block), made at
  // the first range and kept for the next.
  std::vector<char> block;
  std::vector<WordMarks> marks;
  LineReader long_lines;  // reads a line longer than a block holds
};

// Starts `counter` for a stretch that begins with a dated line.
void start_counter(RangeCounter& counter, const RangeScanSettings& settings);

// Counts one line (its line buffer) into both directions. Returns false once
// the counter is no longer exact; later lines then change nothing.
bool count_both_directions(RangeCounter& counter, std::string_view line);

// Counting many lines at once: the lines of a block are found and sorted
// by the vector pass (common/line_block.h); a line of the common shapes,
// a dated or undated line with "Area " at the text column, a name and one
// separator (" ... " or ":"), and a count of one to eight digits followed by
// " message", is parsed from its marks, and every other line goes to
// count_both_directions, whose result the fast parse gives for its lines.
//
// A block holds at most this many bytes, and kBlockSlack bytes after them
// may be read and written.
constexpr size_t kBlockBytes = 64 << 10;
constexpr size_t kBlockSlack = 64;

// What count_block did with a block.
struct BlockCount {
  bool exact = true;  // false: the counter is no longer exact, or a Ctrl-Z stands in the block
  size_t used = 0;    // bytes of the whole lines counted: up to the last LF, 0 when none
};

// Counts the whole lines of `data`, `size` bytes (at most kBlockBytes,
// kBlockSlack more writable), each cut to the line buffer, as
// count_both_directions counts them one by one, with `marker`'s vector
// pass; the bytes after the last LF are left for the next block.
BlockCount count_block(RangeCounter& counter, char* data, size_t size, const LineMarker& marker);

// Counts the lines of [from, to) of `fd` (from the start of a line, to just
// after a line end) into `counter` block by block. False when the range's
// data ended before `to` (a Ctrl-Z, a failed read, a log cut shorter
// meanwhile), a user break is pending or the counter is no longer exact.
bool count_range(RangeCounter& counter, int fd, int64_t from, int64_t to);

// What `counter` has counted, as plain data.
BothDirections counter_result(const RangeCounter& counter);

// Appends `later`, the result of the stretch that follows, to `result`: the
// names new in `later` come after those of `result`, in their order.
void append_stretch(BothDirections& result, const BothDirections& later);

// Counts the lines of [begin, end) of `fd` (begin the start of a dated line,
// end just after a line end) in `threads` ranges read at once, and merges
// them in log order. A result that is exact holds every line of the
// stretch; the counts fit the table's 32 bits and no more names than it
// holds remain to be checked by the caller against the table it adds them
// to.
BothDirections scan_ranges(int fd, int64_t begin, int64_t end, const RangeScanSettings& settings,
                           int threads);

// True when the counts of `result` fit the table's 32 bits and its names,
// both directions together, fill fewer than all of the table's slots: the
// sequential passes would then have read every line and counted the same.
bool fits_the_table(const BothDirections& result);

// A log counted in one read for both passes, from its first dated line to
// the end of its last whole line, on whatever cores there are (one worker
// on one core or for a small log): the counts and where the lines read end.
// `counts.exact` is false when the passes must read the log line by line
// instead, because only they settle something in it exactly (see above),
// its counts do not fit the table, fewer than two lines were read (the
// line after the first dated line must be among them), or its size cannot
// be told; `tried` then tells whether the log was read at all.
struct OneRead {
  BothDirections counts;
  int64_t end = 0;
  bool tried = false;
};

// Reads the log at `fd` from `begin`, where its first dated line begins, on
// up to `most_threads` threads (0: as many as the process has cores).
[[nodiscard]] OneRead read_log_at_once(int fd, int64_t begin, const RangeScanSettings& settings,
                                       int most_threads);

// Whether two counts show the same in the status program's bulletins: per
// direction, each conference with its month and today counts, in any order
// (the bulletins sort them), the Export pass's table holding the Import
// pass's names too; the date the period runs through (where the Import
// pass names a conference: without one a run shows the no-entries
// bulletins, which name no period); and the last import of today. Both must
// be exact.
bool counts_alike(const BothDirections& first, const BothDirections& second);
