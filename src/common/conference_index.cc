// The index is open addressing with linear probing over the buckets, each
// holding a slot number (0 = empty). With at most 1501 names in 4096 buckets
// a probe sequence stays short. Slots are never freed one by one, only all
// at once (rebuild_index), so no deletion marks are needed.
#include "common/conference_index.h"

#include <bit>
#include <cstring>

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

void index_slot(ConferenceIndex& index, std::string_view name, int slot) {
  const uint64_t hash = name_hash(name);
  size_t bucket = bucket_of(hash);
  while (index.slot[bucket] != 0)
    bucket = (bucket + 1) & kBucketMask;
  index.slot[bucket] = static_cast<int16_t>(slot);
  index.tag[bucket] = tag_of(hash);
}

}  // namespace

void rebuild_index(ConferenceIndex& index, const ConferenceNames& names, int highest_slot) {
  index = {};
  for (int slot = 1; slot <= highest_slot; ++slot)
    index_slot(index, names[static_cast<size_t>(slot)], slot);
}

int find_name(const ConferenceIndex& index, const ConferenceNames& names, std::string_view name) {
  name = stored_form(name);
  const uint64_t hash = name_hash(name);
  const uint16_t tag = tag_of(hash);
  for (size_t bucket = bucket_of(hash);; bucket = (bucket + 1) & kBucketMask) {
    const int slot = index.slot[bucket];
    if (slot == 0)
      return 0;
    if (index.tag[bucket] == tag && names[static_cast<size_t>(slot)] == name)
      return slot;
  }
}

int find_or_add_name(ConferenceIndex& index, ConferenceNames& names, int& highest_slot,
                     std::string_view name) {
  name = stored_form(name);
  if (int slot = find_name(index, names, name))
    return slot;
  if (highest_slot >= kConferenceSlots)
    return 0;
  const int slot = ++highest_slot;
  names[static_cast<size_t>(slot)].assign(name);
  index_slot(index, name, slot);
  return slot;
}
