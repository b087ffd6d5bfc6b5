// The conference names both programs keep: a fixed table of 1501 slots of at
// most 24 characters, compared exactly (General and GENERAL are two
// conferences), slots 1..highest_slot in use. A new name takes the next free
// slot. A hash index beside the slots finds a name without the linear search
// over the slots in use; slots, their order and every output stay as if the
// search were linear.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
  static constexpr size_t kBuckets = 4096;  // power of two, > 2 * 1501
  // A bucket's slot and tag share a load, and 16 buckets a cache line.
  struct Bucket {
    int16_t slot = 0;  // 0 = empty bucket
    uint16_t tag = 0;  // more bits of the name's hash
  };
  std::array<Bucket, kBuckets> bucket{};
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

// A name's key and hash, made by a scan from the line it reads
// (padded_name_key), for the lookup.
struct HashedName {
  NameKey key;
  uint64_t hash = 0;
};

// A hash of a name's key, mixed by multiplication. Its low bits pick the
// bucket, its top bits are the bucket's tag, so a probe compares keys only
// when the tags agree. Inline, with the key below: a scan makes one for
// nearly every line.
inline uint64_t name_hash(const NameKey& key) {
  uint64_t hash = (key.first * 0x9E3779B97F4A7C15ull) ^
                  std::rotl(key.last * 0xC2B2AE3D27D4EB4Full, 31) ^
                  (key.middle * 0x165667B19E3779F9ull) ^ key.length;
  hash ^= hash >> 32;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 29;
  return hash;
}

inline uint64_t load_name_word(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The key of `name`, at most 24 bytes, read from a buffer that holds at
// least 8 bytes from its first byte on: a short name is one load, masked,
// where a key of a view copies its bytes one by one.
inline NameKey padded_name_key(std::string_view name) {
  static_assert(std::endian::native == std::endian::little,
                "the first bytes of a load are its low ones");
  NameKey key;
  const size_t n = name.size();
  key.length = n;
  if (n >= 8) {
    key.first = load_name_word(name.data());
    key.last = load_name_word(name.data() + n - 8);
    if (n > 16)
      key.middle = load_name_word(name.data() + 8);
  } else {
    key.first = load_name_word(name.data()) & ((uint64_t{1} << (8 * n)) - 1);
  }
  return key;
}

inline HashedName hashed_name(const NameKey& key) {
  return {key, name_hash(key)};
}

// find_or_add_name for a name of at most 24 bytes whose key and hash are
// made.
int find_or_add_hashed(ConferenceIndex& index, ConferenceNames& names, int& highest_slot,
                       std::string_view name, const HashedName& hashed);
