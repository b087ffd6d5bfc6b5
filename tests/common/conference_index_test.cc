/*
 * Exercises the conference name table together with the index that speeds up its lookups. Slots
 * count from 1, and 0 is the answer both for an unknown name and for a new name when the table is
 * full. The names, the index and the highest used slot must agree, so a test that moves or clears
 * names by hand calls rebuild_index before it searches again.
 */
#include "common/conference_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class ConferenceIndexTest : public testing::Test {
 protected:
  int add(const std::string& name) { return find_or_add_name(index, names, highest, name); }
  int find(const std::string& name) { return find_name(index, names, name); }

  // The slots are large; keep them off the stack.
  std::unique_ptr<ConferenceNames> owned_names = std::make_unique<ConferenceNames>();
  std::unique_ptr<ConferenceIndex> owned_index = std::make_unique<ConferenceIndex>();
  // References let the tests write names[1] directly. They must stay declared after the owners,
  // since members are initialised in declaration order.
  ConferenceNames& names = *owned_names;
  ConferenceIndex& index = *owned_index;
  int highest = 0;
};

TEST_F(ConferenceIndexTest, NewNamesTakeTheNextSlot) {
  EXPECT_EQ(add("GENERAL"), 1);
  EXPECT_EQ(add("General"), 2);  // exact comparison
  EXPECT_EQ(add("SYSOPS"), 3);
  EXPECT_EQ(add("GENERAL"), 1);
  EXPECT_EQ(highest, 3);
  EXPECT_EQ(find("General"), 2);
  EXPECT_EQ(find("general"), 0);
  EXPECT_EQ(names[3], "SYSOPS");
}

TEST_F(ConferenceIndexTest, NamesAgreeingIn24CharactersAreOneConference) {
  // Exactly 24 characters, A to X, so both endings added below fall outside the part that counts.
  const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWX";
  EXPECT_EQ(add(first + "YZ1234"), 1);
  EXPECT_EQ(names[1], first);
  EXPECT_EQ(add(first + "OTHER"), 1);
  EXPECT_EQ(find(first), 1);
  EXPECT_EQ(highest, 1);
}

TEST_F(ConferenceIndexTest, FullAt1501) {
  for (int k = 1; k <= kConferenceSlots; ++k) {
    ASSERT_EQ(add("C" + std::to_string(k)), k);
  }
  EXPECT_EQ(highest, 1501);
  EXPECT_EQ(add("C1502"), 0);
  EXPECT_EQ(highest, 1501);
  EXPECT_EQ(add("C777"), 777);  // known names still found
  for (int k = 1; k <= kConferenceSlots; ++k) {
    ASSERT_EQ(find("C" + std::to_string(k)), k);
  }
}

TEST_F(ConferenceIndexTest, IndexAgreesWithALinearSearch) {
  // Many names in random order, with near-collisions in case and length.
  std::mt19937 random(7);
  std::vector<std::string> added;
  for (int k = 0; k < 4000 && highest < kConferenceSlots; ++k) {
    std::string name;
    // One to five characters out of five give 3,905 possible names, more than the slots, and many
    // repeats. A trailing blank counts: "a" and "a " are different names.
    for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n) {
      name += static_cast<char>("aAbB "[random() % 5]);
    }
    // The name is added before the linear search, so the search finds it even when it is new. The
    // loop condition guarantees a free slot for it.
    int slot = add(name);
    int linear = 0;
    for (int s = 1; s <= highest && linear == 0; ++s) {
      if (names[static_cast<size_t>(s)] == name)
        linear = s;
    }
    ASSERT_EQ(slot, linear) << name;
  }
}

TEST_F(ConferenceIndexTest, RebuiltIndexFindsReorderedNames) {
  add("beta");
  add("alpha");
  // The swap goes past the index, which still has the old slots until it is rebuilt.
  std::swap(names[1], names[2]);
  rebuild_index(index, names, highest);
  EXPECT_EQ(find("alpha"), 1);
  EXPECT_EQ(find("beta"), 2);
  EXPECT_EQ(add("gamma"), 3);
  names[1].clear();
  names[2].clear();
  names[3].clear();
  highest = 0;
  rebuild_index(index, names, highest);
  EXPECT_EQ(find("alpha"), 0);
  EXPECT_EQ(add("delta"), 1);
}

}  // namespace
