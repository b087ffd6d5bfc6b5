/*
 * Ties each conference name to its month and today counts by a shared slot number across parallel
 * arrays. Names are found or added through the index, and callers then tally into the slot
 * returned. The sums work on entries drawn from the table, not on the table itself.
 */
#include "status/log/conference_table.h"

#include "common/conference_sort.h"
#include "platform/failure.h"

void empty_table(ConferenceTable& table) {
  for (std::string& name : table.name)
    name.clear();
  table.month_count.fill(0);
  table.today_count.fill(0);
  table.highest_slot = 0;
  table.index = {};
}

// Slots and index stay valid, so a second pass can count under the names the first one found.
void clear_counts(ConferenceTable& table) {
  table.month_count.fill(0);
  table.today_count.fill(0);
}

int find_conference(const ConferenceTable& table, std::string_view name) {
  return find_name(table.index, table.name, name);
}

int find_or_add_conference(ConferenceTable& table, std::string_view name) {
  return find_or_add_name(table.index, table.name, table.highest_slot, name);
}

void sort_table(ConferenceTable& table) {
  sort_conference_slots(table.name.data(), table.highest_slot, table.month_count.data(),
                        table.today_count.data());
  // Sorting moves names to other slots, so the old index, like any slot number a caller kept, no
  // longer fits.
  rebuild_index(table.index, table.name, table.highest_slot);
}

ConferenceCounts conference_counts(const ConferenceTable& table, int slot) {
  const size_t at = slot_index(table, slot);
  return {table.name[at], table.today_count[at], table.month_count[at]};
}

// Use the entries before the table is next sorted or emptied, since their names are views into it.
std::vector<ConferenceCounts> table_counts(const ConferenceTable& table) {
  std::vector<ConferenceCounts> entries;
  entries.reserve(static_cast<size_t>(table.highest_slot));
  for (int slot = 1; slot <= table.highest_slot; ++slot)
    entries.push_back(conference_counts(table, slot));
  return entries;
}

int32_t month_sum(std::span<const ConferenceCounts> entries) {
  int32_t sum = 0;
  for (const ConferenceCounts& entry : entries)
    sum = checked_add(sum, entry.month_count);
  return sum;
}

TodaySum today_sum(std::span<const ConferenceCounts> entries) {
  TodaySum sum;
  for (const ConferenceCounts& entry : entries) {
    // Today counts of 3, 0 and 2 give total 5 and active_conferences 2.
    if (entry.today_count > 0) {
      sum.total = checked_add(sum.total, entry.today_count);
      ++sum.active_conferences;
    }
  }
  return sum;
}
