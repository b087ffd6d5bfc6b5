#include "cleanup/old_days_scan.h"

#include <algorithm>
#include <limits>

#include "common/conference_index.h"
#include "common/mail_log.h"
#include "platform/invariant.h"

namespace {

// The counts of one range while it is read.
struct OldDaysCounter {
  struct Table {
    ConferenceNames name;
    ConferenceIndex index;
    int highest_slot = 0;
    std::array<int64_t, kConferenceSlots + 1> count{};
  };
  std::array<Table, 2> table;
  OldDays result;
  std::string current_date;  // of the last dated line read
};

// Counts an area line; false when only the passes can count it (a count
// below zero, which could make a later sum pass through an overflow, or a
// full table).
bool tally(OldDaysCounter::Table& table, const AreaLine& area) {
  if (area.count < 0)
    return false;
  const int slot = find_or_add_name(table.index, table.name, table.highest_slot, area.name);
  if (slot == 0)
    return false;
  table.count[static_cast<size_t>(slot)] += area.count;
  return true;
}

// Counts one line. False when the range is done: at the first line of
// today, or when the result is not exact.
bool count_line(OldDaysCounter& counter, std::string_view line, int64_t offset,
                const OldDaysSettings& settings) {
  OldDays& result = counter.result;
  ++result.lines;
  if (is_dated_line(line) && line_date(line) != counter.current_date) {
    // A date change: a new month before today (or today in a new month)
    // is the rollover's, and today ends the old days.
    counter.current_date.assign(line_date(line));
    if (counter.current_date.substr(0, 2) != settings.first_date.substr(0, 2)) {
      result.exact = false;
      return false;
    }
    if (counter.current_date == settings.today) {
      result.found_today = true;
      result.today_offset = offset;
      return false;
    }
    result.last_date = counter.current_date;
  }
  if (!has_area_word(line, settings.text_column))
    return true;
  for (size_t direction : {0, 1}) {
    const AreaLine area = direction == 0 ? parse_import_area_line(line, settings.text_column)
                                         : parse_export_area_line(line, settings.text_column);
    if (!area.name.empty() && !tally(counter.table[direction], area)) {
      result.exact = false;
      return false;
    }
  }
  return true;
}

void reset_counter(OldDaysCounter& counter) {
  for (OldDaysCounter::Table& table : counter.table) {
    for (int slot = 1; slot <= table.highest_slot; ++slot)
      table.name[static_cast<size_t>(slot)].clear();
    table.index = {};
    table.highest_slot = 0;
    table.count.fill(0);
  }
  counter.result = OldDays{};
  counter.current_date.clear();
}

// Adds `part`, the range after those in `merged`, to them. False when the
// merge is settled: today was met, or the result is not exact.
bool merge_part(OldDays& merged, const OldDays& part) {
  if (!part.exact) {
    merged = part;
    return false;
  }
  for (size_t direction : {0, 1}) {
    if (!add_tallies(merged.tallies[direction], part.tallies[direction])) {
      merged.exact = false;
      return false;
    }
  }
  merged.lines += part.lines;
  if (!part.last_date.empty())
    merged.last_date = part.last_date;
  if (part.found_today) {
    merged.found_today = true;
    merged.today_offset = part.today_offset;
    return false;
  }
  return true;
}

OldDays result_of(const OldDaysCounter& counter) {
  OldDays result = counter.result;
  for (size_t direction : {0, 1}) {
    const OldDaysCounter::Table& table = counter.table[direction];
    for (int slot = 1; slot <= table.highest_slot; ++slot) {
      const size_t at = static_cast<size_t>(slot);
      result.tallies[direction].push_back({table.name[at], table.count[at], 0});
    }
  }
  return result;
}

}  // namespace

OldDays scan_old_days(int fd, int64_t begin, int64_t end, const OldDaysSettings& settings,
                      int threads) {
  // Once a range has met today the ranges after it are not read: nothing
  // there counts.
  OldDays result;
  count_in_ranges<OldDaysCounter, OldDays>(
      fd, begin, end, threads,
      [&](OldDaysCounter& counter, int64_t from, int64_t to) {
        reset_counter(counter);
        // The first range goes on from the first dated line; every later
        // one begins with a dated line of its own.
        if (from == begin)
          counter.current_date.assign(settings.first_date);
        const bool read = read_range_lines(fd, from, to, [&](std::string_view line, int64_t at) {
          check_invariant(from == begin || at != from || is_dated_line(line));
          return count_line(counter, line, at, settings);
        });
        // A range whose data ended early, or a break, is the passes' to
        // settle.
        if (!read)
          counter.result.exact = false;
        return result_of(counter);
      },
      [&](OldDays& part) { return merge_part(result, part); });
  return result;
}

bool old_days_fit_the_table(const OldDays& old_days) {
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  if (old_days.lines > kMost)
    return false;
  for (const std::vector<ConferenceTally>& tallies : old_days.tallies) {
    for (const ConferenceTally& tally : tallies) {
      if (tally.month_count > kMost)
        return false;
    }
  }
  // The Export pass adds its new names after the Import pass's.
  std::vector<ConferenceTally> both = old_days.tallies[0];
  return add_tallies(both, old_days.tallies[1]) &&
         both.size() < static_cast<size_t>(kConferenceSlots);
}
