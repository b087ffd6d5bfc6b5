// The range scan counts each line into both directions at once, with the
// same line forms the sequential scan uses (common/mail_log.h), into a
// table per direction and thread. Names keep the order of their first
// appearance in each table, and the merge walks the ranges in log order, so
// the merged order is the order of first appearance in the whole log: the
// order the sequential import pass gives its slots, and the order in which
// the export pass adds the names the import pass did not meet.
#include "common/range_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "common/log_ranges.h"
#include "platform/break_flag.h"
#include "platform/files.h"
#include "platform/invariant.h"

namespace {

constexpr size_t kImport = 0;
constexpr size_t kExport = 1;

std::string_view month_of(std::string_view date) {
  return date.substr(0, 2);
}

// The name's table slot in `table`, adding it after the others when it is
// new; 0 when the table is full.
int slot_of(RangeCounter::Table& table, std::string_view name) {
  return find_or_add_name(table.index, table.name, table.highest_slot, name);
}

// Adds an area line's count to its conference's slot; false when the line
// asks for the sequential scan (a count below zero, which could make a
// later sum pass through an overflow, or a table that is full).
bool add_count(RangeCounter& counter, size_t direction, int slot, int32_t count) {
  if (count < 0 || slot == 0)
    return false;
  RangeCounter::Table& table = counter.table[direction];
  const size_t at = static_cast<size_t>(slot);
  table.month_count[at] += count;
  const std::string_view current(counter.current_date, counter.current_date_size);
  if (same_text(current, counter.settings.today)) {
    table.today_count[at] += count;
    if (direction == kImport)
      counter.import_of_today = true;
  }
  return true;
}

bool tally(RangeCounter& counter, size_t direction, const AreaLine& area) {
  if (area.count < 0)
    return false;
  return add_count(counter, direction, slot_of(counter.table[direction], area.name), area.count);
}

// A line's date, when it is a dated line: the current date from now on.
// False at the first line of today's month in a log that began in another:
// the month turns there, which only the sequential scan does.
bool note_date(RangeCounter& counter, std::string_view line) {
  if (!is_dated_line(line))
    return true;
  const RangeScanSettings& settings = counter.settings;
  const std::string_view date = line_date(line);
  std::copy(date.begin(), date.end(), counter.current_date);
  counter.current_date_size = date.size();
  const std::string_view month = month_of(line);
  return same_text(month, month_of(settings.start_date)) ||
         !same_text(month, month_of(settings.today));
}

// An import area line dated today: columns 10-14 are the last import time.
void note_import_time(RangeCounter& counter, std::string_view line) {
  if (!same_text(line_date(line), counter.settings.today))
    return;
  const std::string_view field = line.size() > 9 ? line.substr(9, 5) : std::string_view();
  std::copy(field.begin(), field.end(), counter.import_time);
  counter.import_time_size = field.size();
  counter.has_import_time = true;
}

// Both parsers on a line with "Area " at the text column. False when a
// tally asks for the sequential scan.
bool count_area_words(RangeCounter& counter, std::string_view line, int text_column) {
  const AreaLine import = parse_import_area_line(line, text_column);
  if (!import.name.empty()) {
    note_import_time(counter, line);
    if (!tally(counter, kImport, import))
      return false;
  }
  const AreaLine exported = parse_export_area_line(line, text_column);
  return exported.name.empty() || tally(counter, kExport, exported);
}

// The marks of `Which` for the 64 bytes from `from` on (bit i for byte
// from + i), taken from the two words they lie in without a branch; the
// word after the last one of a block is there (count_block), its marks
// past the data not to be used.
template <uint64_t WordMarks::*Which>
inline uint64_t marks_from(const WordMarks* marks, size_t from) {
  const size_t word = from / 64;
  const unsigned shift = from % 64;
  return (marks[word].*Which >> shift) | ((marks[word + 1].*Which << 1) << (63 - shift));
}

// The first byte at or after `from` and before `to` that `Which` marks, or
// `to`.
template <uint64_t WordMarks::*Which>
inline size_t first_mark(const WordMarks* marks, size_t from, size_t to) {
  for (; from < to; from += 64) {
    const size_t left = to - from;
    const uint64_t in_range = left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
    if (const uint64_t bits = marks_from<Which>(marks, from) & in_range)
      return from + static_cast<size_t>(std::countr_zero(bits));
  }
  return to;
}

inline uint64_t load8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// An area line of the common shape, as its marks show it.
struct Shape {
  size_t direction = kImport;
  std::string_view name;  // cut to the 24 characters a slot holds
  int32_t count = 0;
};

// Whether the line of `length` bytes at `start` of `data` has the common
// shape, and its name and count when it has: "Area " at `area` (0-based),
// then a name, then either the first " ... " after it and no ":", or the
// first ":" after it and no " ... ", then the count of one to eight digits
// and " message". The parsers give the same for such a line: each finds its
// own separator first and none of the other's, and the count text ends at
// the first " message", which no digit begins.
bool has_common_shape(const char* data, const WordMarks* marks, size_t start, size_t length,
                      size_t area, Shape& shape) {
  constexpr size_t kAreaWord = 5;
  constexpr size_t kMessage = 8;
  if (length > kLineBufferSize || length < area + kAreaWord + 3)
    return false;
  const char* line = data + start;
  // "Area " in the low five bytes of a load.
  constexpr uint64_t kAreaMask = (uint64_t{1} << (8 * kAreaWord)) - 1;
  static constexpr char kArea[8] = {'A', 'r', 'e', 'a', ' ', 0, 0, 0};
  if ((load8(line + area) & kAreaMask) != (load8(kArea) & kAreaMask))
    return false;
  const size_t name_at = start + area + kAreaWord;
  const size_t end = start + length;
  // The separators the parsers would find: each search begins one byte
  // after the name's first.
  const size_t colon = first_mark<&WordMarks::colon>(marks, name_at + 1, end);
  size_t dots = end;
  for (size_t dot = first_mark<&WordMarks::dot>(marks, name_at + 2, end); dot < end;
       dot = first_mark<&WordMarks::dot>(marks, dot + 1, end)) {
    if (dot + 3 < end && data[dot - 1] == ' ' && data[dot + 1] == '.' && data[dot + 2] == '.' &&
        data[dot + 3] == ' ') {
      dots = dot - 1;
      break;
    }
  }
  size_t name_end;
  size_t count_at;
  if (dots < end && colon == end) {
    shape.direction = kImport;
    name_end = dots;
    count_at = dots + 5;
  } else if (colon < end && dots == end) {
    shape.direction = kExport;
    name_end = colon;
    count_at = colon + 2;
  } else {
    return false;
  }
  // The count's digits, eight bytes at once: the first byte that is no
  // digit ends them (the line end is none, nor is a zero byte after the
  // block), and a carry or borrow out of that byte only reaches later ones.
  // A count that begins past the line's end fails the test for " message".
  const uint64_t word = load8(data + count_at);
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const uint64_t no_digit = ((word + 0x4646464646464646ull) | (word - kZeros)) & kHighBits;
  const size_t digits = no_digit == 0 ? 8 : static_cast<size_t>(std::countr_zero(no_digit)) / 8;
  const size_t message_at = count_at + digits;
  static constexpr char kMessageWord[8] = {' ', 'm', 'e', 's', 's', 'a', 'g', 'e'};
  if (digits == 0 || message_at + kMessage > end || load8(data + message_at) != load8(kMessageWord))
    return false;
  // The digits as the last bytes of eight, zeros before them, summed in
  // pairs, fours and eights.
  uint64_t value = (word - kZeros) << (8 * (8 - digits));
  value = (value * 10 + (value >> 8)) & 0x00FF00FF00FF00FFull;
  value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFFull;
  value = (value * 10000 + (value >> 32)) & 0xFFFFFFFFull;
  const int32_t count = static_cast<int32_t>(value);
  shape.name =
      std::string_view(data + name_at, std::min(name_end - name_at, kConferenceNameLength));
  shape.count = count;
  return true;
}

// The dates a line of the common shape is compared with, as 8-byte words:
// such a line has at least 8 bytes, its date is its first 8.
struct ShapeDates {
  bool usable = false;  // today has 8 bytes and the log's start date a month
  uint64_t today = 0;
  uint16_t today_month = 0;
  uint16_t start_month = 0;
};

inline uint16_t load2(const char* bytes) {
  uint16_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

ShapeDates shape_dates(const RangeScanSettings& settings) {
  ShapeDates dates;
  dates.usable = settings.today.size() == 8 && settings.start_date.size() >= 2;
  if (dates.usable) {
    dates.today = load8(settings.today.data());
    dates.today_month = load2(settings.today.data());
    dates.start_month = load2(settings.start_date.data());
  }
  return dates;
}

// What count_both_directions does with a line of the common shape: its
// date (note_date), the last import time (note_import_time), the tally
// (add_count), each with the line's date compared as one word.
[[gnu::always_inline]] inline bool count_shaped_line(RangeCounter& counter, const ShapeDates& dates,
                                                     std::string_view line, const Shape& shape,
                                                     const HashedName& hashed) {
  ++counter.lines;
  const uint64_t date = load8(line.data());
  if (line[2] == '-' && line[5] == '-') {
    std::memcpy(counter.current_date, line.data(), 8);
    counter.current_date_size = 8;
    const uint16_t month = load2(line.data());
    if (month != dates.start_month && month == dates.today_month)
      return false;  // the month turns here
  }
  const bool today = date == dates.today;
  if (shape.direction == kImport && today) {
    const std::string_view field = line.size() > 9 ? line.substr(9, 5) : std::string_view();
    std::memcpy(counter.import_time, field.data(), field.size());
    counter.import_time_size = field.size();
    counter.has_import_time = true;
  }
  RangeCounter::Table& table = counter.table[shape.direction];
  const int slot =
      find_or_add_hashed(table.index, table.name, table.highest_slot, shape.name, hashed);
  if (slot == 0)
    return false;
  const size_t at = static_cast<size_t>(slot);
  table.month_count[at] += shape.count;
  if (counter.current_date_size == 8 && load8(counter.current_date) == dates.today) {
    table.today_count[at] += shape.count;
    if (shape.direction == kImport)
      counter.import_of_today = true;
  }
  return true;
}

}  // namespace

void start_counter(RangeCounter& counter, const RangeScanSettings& settings) {
  counter.settings = settings;
  for (RangeCounter::Table& table : counter.table) {
    table.index = {};
    for (int slot = 1; slot <= table.highest_slot; ++slot)
      table.name[static_cast<size_t>(slot)].clear();
    table.highest_slot = 0;
    table.month_count.fill(0);
    table.today_count.fill(0);
  }
  counter.exact = true;
  counter.lines = 0;
  counter.current_date_size = 0;
  counter.import_of_today = false;
  counter.has_import_time = false;
  counter.import_time_size = 0;
}

bool count_both_directions(RangeCounter& counter, std::string_view line) {
  if (!counter.exact)
    return false;
  ++counter.lines;
  const int text_column = counter.settings.text_column;
  if (!note_date(counter, line) ||
      (has_area_word(line, text_column) && !count_area_words(counter, line, text_column))) {
    counter.exact = false;
    return false;
  }
  return true;
}

BlockCount count_block(RangeCounter& counter, char* data, size_t size, const LineMarker& marker) {
  BlockCount result;
  result.exact = counter.exact;
  if (!counter.exact)
    return result;
  // The bytes after the data mark nothing, and a name's key may be loaded
  // past the line's end.
  std::memset(data + size, 0, kBlockSlack);
  const size_t words = (size + 63) / 64;
  // One word more than a block has: the marks of a line near the block's
  // end are read two words at a time.
  if (counter.marks.size() < kBlockBytes / 64 + 1)
    counter.marks.resize(kBlockBytes / 64 + 1);
  const WordMarks* marks = counter.marks.data();
  if (marker.mark(data, words, counter.marks.data())) {
    result.exact = false;  // a Ctrl-Z ends the data inside the range
    return result;
  }
  const int text_column = counter.settings.text_column;
  const ShapeDates dates = shape_dates(counter.settings);
  // Without a text column no line is an area line, and without dates to
  // compare no line is counted from its shape: the shape never fits then.
  const size_t area =
      text_column >= 1 && dates.usable ? static_cast<size_t>(text_column) - 1 : kLineBufferSize;
  size_t start = 0;
  for (size_t word = 0; word < words; ++word) {
    for (uint64_t lfs = marks[word].lf; lfs != 0; lfs &= lfs - 1) {
      const size_t lf = word * 64 + static_cast<size_t>(std::countr_zero(lfs));
      size_t length = lf - start;
      if (length > 0 && data[lf - 1] == '\r')
        --length;
      const std::string_view line(data + start, length);
      Shape shape;
      const bool counted = has_common_shape(data, marks, start, length, area, shape)
                               ? count_shaped_line(counter, dates, line, shape,
                                                   hashed_name(padded_name_key(shape.name)))
                               : count_both_directions(counter, line_buffer(line));
      if (!counted) {
        counter.exact = false;
        result.exact = false;
        return result;
      }
      start = lf + 1;
    }
  }
  result.used = start;
  return result;
}

namespace {

// Room before a block's read for the start of a line that the block before
// did not end: the reads then land page-aligned (platform/text_file.cc
// says why that matters). A longer unfinished line is read by a line
// reader.
constexpr size_t kCarryRoom = 4096;
constexpr size_t kPage = 4096;

// Reads `size` bytes of `fd` at `offset` into `data`; false when fewer are
// there or a read fails.
bool read_fully(int fd, char* data, size_t size, int64_t offset) {
  while (size > 0) {
    const Result<int64_t> got = read_at(fd, data, size, offset);
    if (!got.ok() || got.value == 0)
      return false;
    data += got.value;
    size -= static_cast<size_t>(got.value);
    offset += got.value;
  }
  return true;
}

// Whether the log's line at `at` is dated; a read that fails is the range
// reader's to report, so it proves nothing either way.
bool begins_with_dated_line(int fd, int64_t at) {
  char head[6];
  return !read_fully(fd, head, sizeof head, at) || is_dated_line({head, sizeof head});
}

}  // namespace

bool count_range(RangeCounter& counter, int fd, int64_t from, int64_t to) {
  if (counter.block.size() < kPage + kCarryRoom + kBlockBytes + kBlockSlack)
    counter.block.resize(kPage + kCarryRoom + kBlockBytes + kBlockSlack);
  const auto address = reinterpret_cast<uintptr_t>(counter.block.data());
  char* const base = counter.block.data() + (kPage - address % kPage) % kPage + kCarryRoom;
  const LineMarker& marker = chosen_line_marker();
  size_t carry = 0;  // bytes before `base` that begin a line not yet ended
  int64_t at = from;
  while (at < to) {
    if (user_break_pending())
      return false;
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kBlockBytes - carry), to - at));
    if (!read_fully(fd, base, want, at))
      return false;
    at += static_cast<int64_t>(want);
    char* const begin = base - carry;
    const BlockCount counted = count_block(counter, begin, carry + want, marker);
    if (!counted.exact)
      return false;
    carry = carry + want - counted.used;
    if (carry > kCarryRoom) {
      // A long line: a line reader reads its line buffer and skips the rest.
      LineReader& reader = counter.long_lines;
      start_range_reader(reader, fd, at - static_cast<int64_t>(carry), kRangeReadSize);
      limit_line_length(reader, kLineBufferSize);
      std::string_view line;
      if (!read_line(reader, line) || !range_reader_result(reader).ok() ||
          next_offset(reader) > to || !count_both_directions(counter, line))
        return false;
      at = next_offset(reader);
      carry = 0;
    } else {
      std::memmove(base - carry, begin + counted.used, carry);
    }
  }
  return carry == 0;
}

BothDirections counter_result(const RangeCounter& counter) {
  BothDirections result;
  result.exact = counter.exact;
  for (size_t direction : {kImport, kExport}) {
    const RangeCounter::Table& table = counter.table[direction];
    std::vector<ConferenceTally>& tallies = result.tallies[direction];
    tallies.reserve(static_cast<size_t>(table.highest_slot));
    for (int slot = 1; slot <= table.highest_slot; ++slot) {
      const size_t at = static_cast<size_t>(slot);
      tallies.push_back({table.name[at], table.month_count[at], table.today_count[at]});
    }
  }
  result.lines = counter.lines;
  result.current_date.assign(counter.current_date, counter.current_date_size);
  result.import_of_today = counter.import_of_today;
  result.has_import_time = counter.has_import_time;
  result.import_time_field.assign(counter.import_time, counter.import_time_size);
  return result;
}

void append_stretch(BothDirections& result, const BothDirections& later) {
  result.exact = result.exact && later.exact;
  if (!result.exact)
    return;
  for (size_t direction : {kImport, kExport}) {
    if (!add_tallies(result.tallies[direction], later.tallies[direction])) {
      result.exact = false;
      return;
    }
  }
  result.lines += later.lines;
  if (!later.current_date.empty())
    result.current_date = later.current_date;
  result.import_of_today = result.import_of_today || later.import_of_today;
  if (later.has_import_time) {
    result.has_import_time = true;
    result.import_time_field = later.import_time_field;
  }
}

BothDirections scan_ranges(int fd, int64_t begin, int64_t end, const RangeScanSettings& settings,
                           int threads) {
  BothDirections result;
  bool first = true;
  count_in_ranges<RangeCounter, BothDirections>(
      fd, begin, end, threads,
      [&](RangeCounter& counter, int64_t from, int64_t to) {
        start_counter(counter, settings);
        // A range after the first begins at a dated line: its own date.
        if (kInvariantsChecked && from != begin)
          check_invariant(begins_with_dated_line(fd, from));
        const bool read = count_range(counter, fd, from, to);
        // A range whose data ended early, or a break, is the sequential scan's to
        // settle.
        if (!read)
          counter.exact = false;
        return counter_result(counter);
      },
      [&](BothDirections& part) {
        if (first)
          result = std::move(part);
        else
          append_stretch(result, part);
        first = false;
        return true;
      });
  return result;
}

bool fits_the_table(const BothDirections& result) {
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  for (const std::vector<ConferenceTally>& tallies : result.tallies) {
    for (const ConferenceTally& tally : tallies) {
      if (tally.month_count > kMost || tally.today_count > kMost)
        return false;
    }
  }
  // The export pass adds its new names after the import pass's: the two
  // together must stay below a full table, which ends a pass early.
  std::vector<ConferenceTally> both = result.tallies[kImport];
  return add_tallies(both, result.tallies[kExport]) &&
         both.size() < static_cast<size_t>(kConferenceSlots);
}

OneRead read_log_at_once(int fd, int64_t begin, const RangeScanSettings& settings,
                         int most_threads) {
  OneRead read;
  read.counts.exact = false;
  // A log whose size cannot be told is read line by line, whose reads fail
  // where it cannot be read.
  const Result<int64_t> measured = descriptor_size(fd);
  if (!measured.ok())
    return read;
  const int64_t end = last_line_end(fd, begin, measured.value);
  if (end <= begin)
    return read;
  read.tried = true;
  read.counts = scan_ranges(fd, begin, end, settings, scan_threads(end - begin, most_threads));
  read.end = end;
  if (!read.counts.exact || !fits_the_table(read.counts) || read.counts.lines < 2)
    read.counts.exact = false;
  return read;
}

namespace {

// One direction of a bulletin: each conference with its counts, by name.
std::vector<ConferenceTally> by_name(std::vector<ConferenceTally> tallies) {
  std::sort(tallies.begin(), tallies.end(),
            [](const ConferenceTally& a, const ConferenceTally& b) { return a.name < b.name; });
  return tallies;
}

// The Export pass's conferences: its own, and the Import pass's names it
// starts with, of no messages where it names them not.
std::vector<ConferenceTally> export_view(const BothDirections& count) {
  std::vector<ConferenceTally> exports = count.tallies[kExport];
  for (const ConferenceTally& imported : count.tallies[kImport]) {
    const bool named = std::any_of(exports.begin(), exports.end(), [&](const ConferenceTally& e) {
      return e.name == imported.name;
    });
    if (!named)
      exports.push_back({imported.name, 0, 0});
  }
  return by_name(std::move(exports));
}

bool same_tallies(const std::vector<ConferenceTally>& a, const std::vector<ConferenceTally>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ConferenceTally& x, const ConferenceTally& y) {
                      return x.name == y.name && x.month_count == y.month_count &&
                             x.today_count == y.today_count;
                    });
}

}  // namespace

bool counts_alike(const BothDirections& first, const BothDirections& second) {
  return first.exact && second.exact &&
         same_tallies(by_name(first.tallies[kImport]), by_name(second.tallies[kImport])) &&
         same_tallies(export_view(first), export_view(second)) &&
         (first.tallies[kImport].empty() || first.current_date == second.current_date) &&
         first.import_of_today == second.import_of_today &&
         first.has_import_time == second.has_import_time &&
         first.import_time_field == second.import_time_field;
}
