#include "status/log/conference_table.h"

#include "common/conference_sort.h"
#include "common/dates.h"
#include "platform/failure.h"

void empty_table(ConferenceTable& table) {
  for (std::string& name : table.name)
    name.clear();
  table.month_count.fill(0);
  table.today_count.fill(0);
  table.highest_slot = 0;
  table.index = {};
}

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
  rebuild_index(table.index, table.name, table.highest_slot);
}

void sum_month_counts(ConferenceTable& table, std::string& current_date,
                      std::string_view run_date) {
  table.month_total = 0;
  for (int slot = 1; slot <= table.highest_slot; ++slot) {
    table.month_total =
        checked_add(table.month_total, table.month_count[static_cast<size_t>(slot)]);
  }
  table.total_text = group_thousands(table.month_total);
  if (current_date.empty())
    current_date.assign(run_date);
}

void sum_today_counts(ConferenceTable& table) {
  table.today_total = 0;
  table.active_conferences = 0;
  for (int slot = 1; slot <= table.highest_slot; ++slot) {
    const int32_t count = table.today_count[static_cast<size_t>(slot)];
    if (count > 0) {
      table.today_total = checked_add(table.today_total, count);
      ++table.active_conferences;
    }
  }
  table.total_text = group_thousands(table.today_total);
  table.conference_count_text = std::to_string(table.active_conferences);
}

void format_month_count(ConferenceTable& table, int slot) {
  const size_t at = static_cast<size_t>(check_range(slot, 0, kConferenceSlots));
  table.month_count_text = group_thousands(table.month_count[at]);
}

void format_today_count(ConferenceTable& table, int slot) {
  const size_t at = static_cast<size_t>(check_range(slot, 1, kConferenceSlots));
  table.today_count_text = group_thousands(table.today_count[at]);
}
