// The ConferenceTable: the conference names (common/conference_index.h)
// with a month count and a today count per slot, and the totals the
// bulletins show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/conference_index.h"
#include "platform/invariant.h"

struct ConferenceTable {
  ConferenceNames name;                                     // [1..1501]; empty = free
  std::array<int32_t, kConferenceSlots + 1> month_count{};  // [0..1501]; 0 is a work cell
  std::array<int32_t, kConferenceSlots + 1> today_count{};  // [1..1501]
  int highest_slot = 0;
  ConferenceIndex index;
};

// Empties every name and count and the index; highest_slot becomes 0.
void empty_table(ConferenceTable& table);

// Sets every month_count (0..1501) and today_count (1..1501) to 0; names stay.
void clear_counts(ConferenceTable& table);

// Names enter the table only through find_or_add_conference, which keeps the
// index; empty_table and sort_table renew it. The slot holding `name`
// (exact comparison of its first 24 characters), or 0.
int find_conference(const ConferenceTable& table, std::string_view name);

// The slot of `name`, taking the next free slot when it is new; 0 when the
// table is full and the name is not in it.
int find_or_add_conference(ConferenceTable& table, std::string_view name);

// The array index of `slot`, which must be one of the table's conferences
// (1..highest_slot): a slot outside them would count into a free cell or
// past the arrays, silently.
inline size_t slot_index(const ConferenceTable& table, int slot) {
  check_invariant(slot >= 1 && slot <= table.highest_slot);
  return static_cast<size_t>(slot);
}

// A conference as a bulletin lists it.
struct ConferenceCounts {
  std::string_view name;
  int32_t today_count = 0;
  int32_t month_count = 0;
};

// The counts of the conference in `slot` (slot_index).
ConferenceCounts conference_counts(const ConferenceTable& table, int slot);

// Sorts slots 1..highest_slot by upper-cased name (the shared quicksort) and
// renews the index.
void sort_table(ConferenceTable& table);

// Slots 1..highest_slot in their order; the names point into the table.
std::vector<ConferenceCounts> table_counts(const ConferenceTable& table);

// The sum of the month counts; a sum past 2,147,483,647 ends the process
// with 215.
int32_t month_sum(std::span<const ConferenceCounts> entries);

// The sum of the positive today counts, and how many there are.
struct TodaySum {
  int32_t total = 0;
  int32_t active_conferences = 0;
};
TodaySum today_sum(std::span<const ConferenceCounts> entries);
