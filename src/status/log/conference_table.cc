#include "status/log/conference_table.h"

#include <bit>
#include <cstring>
#include <vector>

#include "common/conference_sort.h"
#include "common/dates.h"
#include "platform/failure.h"

// The index is open addressing with linear probing over ConferenceIndex's
// buckets, each holding a slot number (0 = empty). With at most 1501 names in
// 4096 buckets a probe sequence stays short. Slots are never freed one by
// one, only all at once (empty_table), so no deletion marks are needed. The
// index only finds names faster: a name new to the table still takes the
// next free slot, so slots and their order are those of a linear search.

namespace {

constexpr size_t kBucketMask = ConferenceIndex::kBuckets - 1;
static_assert((ConferenceIndex::kBuckets & kBucketMask) == 0, "bucket count must be a power of 2");
static_assert(ConferenceIndex::kBuckets > 2 * kConferenceSlots, "index too small");

uint64_t load8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A hash of a name of at most 24 bytes from three (possibly overlapping)
// 8-byte words, mixed by multiplication. Its low bits pick the bucket, its
// top bits are the bucket's tag, so a probe compares names only when the
// tags agree.
uint64_t name_hash(std::string_view name) {
  const size_t n = name.size();
  uint64_t first = 0, last = 0, middle = 0;
  if (n >= 8) {
    first = load8(name.data());
    last = load8(name.data() + n - 8);
    if (n > 16)
      middle = load8(name.data() + 8);
  } else {
    std::memcpy(&first, name.data(), n);
  }
  uint64_t hash = (first * 0x9E3779B97F4A7C15ull) ^ std::rotl(last * 0xC2B2AE3D27D4EB4Full, 31) ^
                  (middle * 0x165667B19E3779F9ull) ^ n;
  hash ^= hash >> 32;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 29;
  return hash;
}

size_t bucket_of(uint64_t hash) {
  return static_cast<size_t>(hash) & kBucketMask;
}

uint16_t tag_of(uint64_t hash) {
  return static_cast<uint16_t>(hash >> 48);
}

// Names longer than a slot holds are stored (and so compared) cut.
std::string_view stored_form(std::string_view name) {
  return name.substr(0, kConferenceNameLength);
}

void index_slot(ConferenceTable& table, int slot) {
  const uint64_t hash = name_hash(table.name[static_cast<size_t>(slot)]);
  size_t bucket = bucket_of(hash);
  while (table.index.slot[bucket] != 0)
    bucket = (bucket + 1) & kBucketMask;
  table.index.slot[bucket] = static_cast<int16_t>(slot);
  table.index.tag[bucket] = tag_of(hash);
}

void rebuild_index(ConferenceTable& table) {
  table.index = {};
  for (int slot = 1; slot <= table.highest_slot; ++slot)
    index_slot(table, slot);
}

}  // namespace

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
  name = stored_form(name);
  const uint64_t hash = name_hash(name);
  const uint16_t tag = tag_of(hash);
  for (size_t bucket = bucket_of(hash);; bucket = (bucket + 1) & kBucketMask) {
    const int slot = table.index.slot[bucket];
    if (slot == 0)
      return 0;
    if (table.index.tag[bucket] == tag && table.name[static_cast<size_t>(slot)] == name)
      return slot;
  }
}

int find_or_add_conference(ConferenceTable& table, std::string_view name) {
  name = stored_form(name);
  if (int slot = find_conference(table, name))
    return slot;
  if (table.highest_slot >= kConferenceSlots)
    return 0;
  const int slot = ++table.highest_slot;
  table.name[static_cast<size_t>(slot)].assign(name);
  index_slot(table, slot);
  return slot;
}

void sort_table(ConferenceTable& table) {
  const int highest = table.highest_slot;
  if (highest < 1)
    return;
  const std::vector<int> order = conference_sort_order(table.name.data(), highest);
  std::vector<std::string> names(static_cast<size_t>(highest) + 1);
  std::vector<int32_t> month(names.size());
  std::vector<int32_t> today(names.size());
  for (size_t k = 1; k < names.size(); ++k) {
    const size_t from = static_cast<size_t>(order[k]);
    names[k] = std::move(table.name[from]);
    month[k] = table.month_count[from];
    today[k] = table.today_count[from];
  }
  for (size_t k = 1; k < names.size(); ++k) {
    table.name[k] = std::move(names[k]);
    table.month_count[k] = month[k];
    table.today_count[k] = today[k];
  }
  rebuild_index(table);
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
