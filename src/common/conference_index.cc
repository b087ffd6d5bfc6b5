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

// The key of a name of at most 24 bytes (conference_index.h).
NameKey key_of(std::string_view name) {
  NameKey key;
  const size_t n = name.size();
  key.length = n;
  if (n >= 8) {
    key.first = load8(name.data());
    key.last = load8(name.data() + n - 8);
    if (n > 16)
      key.middle = load8(name.data() + 8);
  } else {
    std::memcpy(&key.first, name.data(), n);
  }
  return key;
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

void index_slot(ConferenceIndex& index, const NameKey& key, uint64_t hash, int slot) {
  size_t bucket = bucket_of(hash);
  while (index.bucket[bucket].slot != 0)
    bucket = (bucket + 1) & kBucketMask;
  index.bucket[bucket] = {static_cast<int16_t>(slot), tag_of(hash)};
  index.key[static_cast<size_t>(slot)] = key;
}

// The slot holding the name of `key`, or 0.
int find_key(const ConferenceIndex& index, const NameKey& key, uint64_t hash) {
  const uint16_t tag = tag_of(hash);
  for (size_t bucket = bucket_of(hash);; bucket = (bucket + 1) & kBucketMask) {
    const ConferenceIndex::Bucket entry = index.bucket[bucket];
    const int slot = entry.slot;
    if (slot == 0)
      return 0;
    if (entry.tag == tag && index.key[static_cast<size_t>(slot)] == key)
      return slot;
  }
}

}  // namespace

void rebuild_index(ConferenceIndex& index, const ConferenceNames& names, int highest_slot) {
  index = {};
  for (int slot = 1; slot <= highest_slot; ++slot) {
    const NameKey key = key_of(stored_form(names[static_cast<size_t>(slot)]));
    index_slot(index, key, name_hash(key), slot);
  }
}

int find_name(const ConferenceIndex& index, const ConferenceNames&, std::string_view name) {
  const NameKey key = key_of(stored_form(name));
  return find_key(index, key, name_hash(key));
}

// The name is hashed once, whether it is found or added.
int find_or_add_name(ConferenceIndex& index, ConferenceNames& names, int& highest_slot,
                     std::string_view name) {
  name = stored_form(name);
  const NameKey key = key_of(name);
  return find_or_add_hashed(index, names, highest_slot, name, {key, name_hash(key)});
}

int find_or_add_hashed(ConferenceIndex& index, ConferenceNames& names, int& highest_slot,
                       std::string_view name, const HashedName& hashed) {
  const NameKey& key = hashed.key;
  const uint64_t hash = hashed.hash;
  if (int slot = find_key(index, key, hash))
    return slot;
  if (highest_slot >= kConferenceSlots)
    return 0;
  const int slot = ++highest_slot;
  names[static_cast<size_t>(slot)].assign(name);
  index_slot(index, key, hash, slot);
  return slot;
}
