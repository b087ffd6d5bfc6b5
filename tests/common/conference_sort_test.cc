#include "common/conference_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A slot as the table holds it: the name and a count that moves with it.
struct Record {
  std::string name;
  int32_t count = 0;
};

std::string upper(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// Slot order: by upper-cased name, equal ones by their exact bytes.
bool before(const Record& a, const Record& b) {
  const std::string x = upper(a.name);
  const std::string y = upper(b.name);
  return x != y ? x < y : a.name < b.name;
}

// The quicksort run on the records themselves, swapping whole slots and
// copying the pivot: the steps the shared sort must reproduce.
void reference_sort(std::vector<Record>& slots, int highest) {
  if (highest < 1)
    return;
  std::vector<std::pair<uint16_t, uint16_t>> stack;
  stack.emplace_back(uint16_t{1}, static_cast<uint16_t>(highest));
  while (!stack.empty()) {
    uint16_t low = stack.back().first;
    uint16_t high = stack.back().second;
    stack.pop_back();
    do {
      uint16_t i = low;
      uint16_t j = high;
      const Record pivot = slots[(low + high) / 2];
      do {
        while (before(slots[i], pivot))
          ++i;
        while (before(pivot, slots[j]))
          --j;
        if (i <= j) {
          std::swap(slots[i], slots[j]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (i < high)
        stack.emplace_back(i, high);
      high = j;
    } while (low < high);
  }
}

// Slots 1..n named `names`, counted 1..n; slot 0 unused.
std::vector<Record> slots_of(const std::vector<std::string>& names) {
  std::vector<Record> slots(names.size() + 1);
  for (size_t k = 0; k < names.size(); ++k)
    slots[k + 1] = {names[k], static_cast<int32_t>(k + 1)};
  return slots;
}

// The names in the order the permutation leaves them.
std::vector<std::string> sorted_names(const std::vector<std::string>& names) {
  std::vector<std::string> one_based(names.size() + 1);
  for (size_t k = 0; k < names.size(); ++k)
    one_based[k + 1] = names[k];
  std::vector<int> order = conference_sort_order(one_based.data(), static_cast<int>(names.size()));
  std::vector<std::string> result;
  for (size_t k = 1; k < order.size(); ++k)
    result.push_back(one_based[order[k]]);
  return result;
}

void expect_same_as_reference(const std::vector<std::string>& names) {
  std::vector<Record> slots = slots_of(names);
  reference_sort(slots, static_cast<int>(names.size()));
  std::vector<Record> unsorted = slots_of(names);
  std::vector<std::string> one_based(names.size() + 1);
  for (size_t k = 0; k < names.size(); ++k)
    one_based[k + 1] = names[k];
  std::vector<int> order = conference_sort_order(one_based.data(), static_cast<int>(names.size()));
  ASSERT_EQ(order.size(), names.size() + 1);
  EXPECT_EQ(order[0], 0);
  for (size_t k = 1; k <= names.size(); ++k) {
    const Record& moved = unsorted[static_cast<size_t>(order[k])];
    ASSERT_EQ(moved.name, slots[k].name) << "position " << k;
    ASSERT_EQ(moved.count, slots[k].count) << "position " << k;
  }
}

using Names = std::vector<std::string>;

TEST(ConferenceSortTest, OrderIgnoresCaseOfLettersButForEqualKeys) {
  EXPECT_EQ(sorted_names({"beta", "Alpha", "ALPHA2", "alpha"}),
            (Names{"Alpha", "alpha", "ALPHA2", "beta"}));
  EXPECT_EQ(sorted_names({"zeta", "General", "alpha", "GENERAL", "beta"}),
            (Names{"alpha", "beta", "GENERAL", "General", "zeta"}));
}

// Names that differ only in case stand in one order, whichever order the
// log brought them in: every order of these gives the same result.
TEST(ConferenceSortTest, OrderDoesNotDependOnTheSlots) {
  Names names = {"Hardware", "HARD", "hardware", "HARDWARE", "Hard Ware", "hARDWARE"};
  const Names expected = {"HARD", "Hard Ware", "HARDWARE", "Hardware", "hARDWARE", "hardware"};
  std::sort(names.begin(), names.end());
  int orders = 0;
  do {
    ASSERT_EQ(sorted_names(names), expected) << names[0] << " " << names[1] << " " << names[2];
    ++orders;
  } while (std::next_permutation(names.begin(), names.end()));
  EXPECT_EQ(orders, 720);
}

TEST(ConferenceSortTest, KeysCompareByUnsignedCode) {
  // Only a..z change: "_" (0x5F) stays above "A" (0x41), though below "a".
  EXPECT_EQ(sorted_names({"_x", "a"}), (Names{"a", "_x"}));
  EXPECT_EQ(sorted_names({"[", "z"}), (Names{"z", "["}));
  // Bytes above 127 (code page 437 letters) sort after every ASCII byte.
  EXPECT_EQ(sorted_names({"\x80"
                          "ber",
                          "zz", "\x81"}),
            (Names{"zz",
                   "\x80"
                   "ber",
                   "\x81"}));
  // A key that is a prefix of another sorts first; the empty key first of all.
  EXPECT_EQ(sorted_names({"abc", "AB", "", "a"}), (Names{"", "a", "AB", "abc"}));
}

TEST(ConferenceSortTest, SmallTables) {
  EXPECT_EQ(conference_sort_order(nullptr, 0), (std::vector<int>{0}));
  std::string one[] = {"", "only"};
  EXPECT_EQ(conference_sort_order(one, 1), (std::vector<int>{0, 1}));
  EXPECT_EQ(sorted_names({"b", "a"}), (Names{"a", "b"}));
  EXPECT_EQ(sorted_names({"a", "A"}), (Names{"A", "a"}));  // equal keys by their bytes
  EXPECT_EQ(sorted_names({"A", "a"}), (Names{"A", "a"}));
}

TEST(ConferenceSortTest, SwapsAsTheQuicksortDoes) {
  // Orders that drive the partitions into their corners: equal keys in
  // different cases, equal names, runs, reversed and organ-pipe orders, a
  // full table.
  std::mt19937 random(1501);
  std::vector<Names> inputs;
  {
    Names same;
    for (int k = 0; k < 40; ++k)
      same.push_back(k % 2 ? "general" : "GENERAL");
    inputs.push_back(same);
  }
  {
    Names reversed;
    for (int k = 300; k > 0; --k)
      reversed.push_back("C" + std::to_string(1000 + k));
    inputs.push_back(reversed);
  }
  {
    Names pipe;
    for (int k = 0; k < 200; ++k)
      pipe.push_back("P" + std::to_string(1000 + (k < 100 ? k : 199 - k)));
    inputs.push_back(pipe);
  }
  for (int size : {3, 7, 16, 100, 1501}) {
    Names few_keys;
    const char* letters[] = {"a", "A", "b", "B", "ab", "AB", "Ab"};
    for (int k = 0; k < size; ++k)
      few_keys.push_back(letters[random() % 7]);
    inputs.push_back(few_keys);
    Names distinct;
    for (int k = 0; k < size; ++k) {
      std::string name;
      for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) {
        name += static_cast<char>(random() % 2 ? 'a' + random() % 3 : 'A' + random() % 3);
      }
      distinct.push_back(name);
    }
    inputs.push_back(distinct);
  }
  for (const Names& names : inputs) {
    SCOPED_TRACE(names.size());
    expect_same_as_reference(names);
    // And the result is in order.
    Names sorted = sorted_names(names);
    for (size_t k = 1; k < sorted.size(); ++k)
      EXPECT_FALSE(before({sorted[k], 0}, {sorted[k - 1], 0})) << sorted[k - 1] << " " << sorted[k];
  }
}

}  // namespace
