// The conference names both programs keep: a fixed table of 1501 slots of at
// most 24 characters, compared exactly (General and GENERAL are two
// conferences), slots 1..highest_slot in use. A new name takes the next free
// slot. A hash index beside the slots finds a name without the linear search
// over the slots in use; slots, their order and every output stay as if the
// search were linear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kConferenceSlots = 1501;
constexpr size_t kConferenceNameLength = 24;

// Slot 0 belongs to no conference.
using ConferenceNames = std::array<std::string, kConferenceSlots + 1>;

// A name of at most 24 bytes as three 8-byte words and its length: the
// first 8 bytes, bytes 8-15 and the last 8 (overlapping for names shorter
// than 24; a name shorter than 8 is its bytes and zeros). Two names are
// equal when their keys are, so a lookup compares three words, not bytes.
struct NameKey {
  uint64_t first = 0;
  uint64_t middle = 0;
  uint64_t last = 0;
  size_t length = 0;
  bool operator==(const NameKey&) const = default;
};

struct ConferenceIndex {
  static constexpr size_t kBuckets = 4096;          // power of two, > 2 * 1501
  std::array<int16_t, kBuckets> slot{};             // 0 = empty bucket
  std::array<uint16_t, kBuckets> tag{};             // more bits of the name's hash
  std::array<NameKey, kConferenceSlots + 1> key{};  // of the name in each slot
};

// Names enter the slots only through add_or_find_name, which keeps the
// index; a caller that empties or reorders the slots rebuilds it.
void rebuild_index(ConferenceIndex& index, const ConferenceNames& names, int highest_slot);

// The slot holding `name` (its first 24 characters, compared exactly), or 0.
int find_name(const ConferenceIndex& index, const ConferenceNames& names, std::string_view name);

// The slot of `name`; a new name takes slot highest_slot + 1, and
// highest_slot grows. 0 when all 1501 slots hold other names.
int find_or_add_name(ConferenceIndex& index, ConferenceNames& names, int& highest_slot,
                     std::string_view name);

// The key of `name`, at most 24 bytes, read from a buffer that holds at
// least 8 bytes from its first byte on: a short name is one load, masked,
// where a key of a view copies its bytes one by one.
NameKey padded_name_key(std::string_view name);

// find_or_add_name for a name of at most 24 bytes whose key is made.
int find_or_add_keyed(ConferenceIndex& index, ConferenceNames& names, int& highest_slot,
                      std::string_view name, const NameKey& key);
