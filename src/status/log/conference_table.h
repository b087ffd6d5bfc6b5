// The ConferenceTable: the conference names (common/conference_index.h) with
// a month count and a today count per slot, and the totals and count texts
// the bulletins show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/conference_index.h"

struct ConferenceTable {
  ConferenceNames name;                                     // [1..1501]; empty = free
  std::array<int32_t, kConferenceSlots + 1> month_count{};  // [0..1501]; 0 is a work cell
  std::array<int32_t, kConferenceSlots + 1> today_count{};  // [1..1501]
  int highest_slot = 0;
  ConferenceIndex index;

  // Totals and count texts, filled by the operations below.
  int32_t month_total = 0;
  int32_t today_total = 0;
  int32_t active_conferences = 0;
  std::string total_text;
  std::string conference_count_text;
  std::string month_count_text;
  std::string today_count_text;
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

// Sorts slots 1..highest_slot by upper-cased name (the shared quicksort) and
// rebuilds the index.
void sort_table(ConferenceTable& table);

// month_total and total_text; an empty current_date becomes run_date.
void sum_month_counts(ConferenceTable& table, std::string& current_date, std::string_view run_date);
// today_total, active_conferences, total_text, conference_count_text.
void sum_today_counts(ConferenceTable& table);
// month_count_text for slot 0..1501; today_count_text for slot 1..1501. A slot
// outside the range ends the process with 201.
void format_month_count(ConferenceTable& table, int slot);
void format_today_count(ConferenceTable& table, int slot);
