// The range scan counts each line into both directions at once, with the
// same line forms the sequential scan uses (common/mail_log.h), into a
// table per direction and thread. Names keep the order of their first
// appearance in each table, and the merge walks the ranges in log order, so
// the merged order is the order of first appearance in the whole log: the
// order the sequential import pass gives its slots, and the order in which
// the export pass adds the names the import pass did not meet.
#include "common/range_scan.h"

#include <algorithm>
#include <limits>

#include "common/log_ranges.h"
#include "platform/files.h"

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

// Counts an area line of one direction; false when the line asks for the
// sequential scan (a count below zero, which could make a later sum pass
// through an overflow, or a table that is full).
bool tally(RangeCounter& counter, size_t direction, const AreaLine& area) {
  if (area.count < 0)
    return false;
  RangeCounter::Table& table = counter.table[direction];
  const int slot = slot_of(table, area.name);
  if (slot == 0)
    return false;
  const size_t at = static_cast<size_t>(slot);
  table.month_count[at] += area.count;
  const std::string_view current(counter.current_date, counter.current_date_size);
  if (same_text(current, counter.settings.today)) {
    table.today_count[at] += area.count;
    if (direction == kImport)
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
  const RangeScanSettings& settings = counter.settings;
  if (is_dated_line(line)) {
    const std::string_view date = line_date(line);
    std::copy(date.begin(), date.end(), counter.current_date);
    counter.current_date_size = date.size();
    // The first line of today's month in a log that began in another: the
    // month turns there, which only the sequential scan does.
    const std::string_view month = month_of(line);
    if (!same_text(month, month_of(settings.start_date)) &&
        same_text(month, month_of(settings.today))) {
      counter.exact = false;
      return false;
    }
  }
  if (!has_area_word(line, settings.text_column))
    return true;
  const AreaLine import = parse_import_area_line(line, settings.text_column);
  if (!import.name.empty()) {
    if (same_text(line_date(line), settings.today)) {
      const std::string_view field = line.size() > 9 ? line.substr(9, 5) : std::string_view();
      std::copy(field.begin(), field.end(), counter.import_time);
      counter.import_time_size = field.size();
      counter.has_import_time = true;
    }
    if (!tally(counter, kImport, import)) {
      counter.exact = false;
      return false;
    }
  }
  const AreaLine exported = parse_export_area_line(line, settings.text_column);
  if (!exported.name.empty() && !tally(counter, kExport, exported)) {
    counter.exact = false;
    return false;
  }
  return true;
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
        const bool read = read_range_lines(fd, from, to, [&](std::string_view line, int64_t) {
          return count_both_directions(counter, line);
        });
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
