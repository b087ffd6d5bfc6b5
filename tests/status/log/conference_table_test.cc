/*
 * Checks the conference table on its own, with no log to read: adding and finding names, sorting,
 * clearing counts, emptying, and summing. Conferences occupy slots from 1 up to highest_slot, with
 * name, month_count and today_count as parallel arrays under the same slot number. Cell 0 belongs
 * to no conference, so a lookup can return 0 for a name that is absent. The sums work on the
 * entries that table_counts takes from the table, so the tests set counts directly and then build
 * the entries afresh.
 */
#include "status/log/conference_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace {

class ConferenceTableTest : public testing::Test {
 protected:
  void SetUp() override { empty_table(table); }

  // The table is large; keep it off the stack.
  std::unique_ptr<ConferenceTable> owned = std::make_unique<ConferenceTable>();
  // Bound to *owned, so it must stay declared after owned: members are initialised in declaration
  // order.
  ConferenceTable& table = *owned;
};

// Names differing only in case are separate conferences, yet sort next to each other: "Alpha" (20)
// and "alpha" (40) stay in the order they were added, ahead of "ALPHA2" (30) and "beta" (10).
TEST_F(ConferenceTableTest, SortMovesCountsAndKeepsTheIndex) {
  const char* names[] = {"beta", "Alpha", "ALPHA2", "alpha"};
  for (int k = 0; k < 4; ++k) {
    int slot = find_or_add_conference(table, names[k]);
    table.month_count[static_cast<size_t>(slot)] = 10 * (k + 1);
    table.today_count[static_cast<size_t>(slot)] = k + 1;
  }
  sort_table(table);
  EXPECT_EQ(table.name[1], "Alpha");
  EXPECT_EQ(table.name[2], "alpha");
  EXPECT_EQ(table.name[3], "ALPHA2");
  EXPECT_EQ(table.name[4], "beta");
  EXPECT_EQ(table.month_count[2], 40);
  EXPECT_EQ(table.today_count[2], 4);
  EXPECT_EQ(table.month_count[4], 10);
  EXPECT_EQ(table.today_count[3], 3);
  // Lookups must give the new slots after the sort: "beta" was added in slot 1 and is now found in
  // 4.
  EXPECT_EQ(find_conference(table, "beta"), 4);
  EXPECT_EQ(find_conference(table, "alpha"), 2);
  // A name added after a sort goes to the next free slot, not to its alphabetical place.
  EXPECT_EQ(find_or_add_conference(table, "gamma"), 5);
}

TEST_F(ConferenceTableTest, EmptyAndClear) {
  find_or_add_conference(table, "A");
  find_or_add_conference(table, "B");
  table.month_count[0] = 9;
  table.month_count[2] = 5;
  table.today_count[2] = 4;
  // Clearing zeroes the counts, cell 0 included, but keeps names and slots; emptying, further
  // down, drops the names too, so "B" then takes slot 1.
  clear_counts(table);
  EXPECT_EQ(table.highest_slot, 2);
  EXPECT_EQ(table.name[2], "B");
  EXPECT_EQ(table.month_count[0], 0);
  EXPECT_EQ(table.month_count[2], 0);
  EXPECT_EQ(table.today_count[2], 0);
  EXPECT_EQ(find_conference(table, "B"), 2);

  table.month_count[1] = 3;
  empty_table(table);
  EXPECT_EQ(table.highest_slot, 0);
  EXPECT_TRUE(table.name[1].empty());
  EXPECT_EQ(table.month_count[1], 0);
  EXPECT_EQ(find_conference(table, "A"), 0);
  EXPECT_EQ(find_or_add_conference(table, "B"), 1);
}

TEST_F(ConferenceTableTest, TotalsOfAnEmptyTable) {
  const std::vector<ConferenceCounts> entries = table_counts(table);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(month_sum(entries), 0);
  EXPECT_EQ(today_sum(entries).total, 0);
  EXPECT_EQ(today_sum(entries).active_conferences, 0);
}

TEST_F(ConferenceTableTest, Totals) {
  const int32_t month[] = {1000, 234, -4, 2000000};
  const int32_t today[] = {5, 0, -3, 1200};
  for (int k = 0; k < 4; ++k) {
    int slot = find_or_add_conference(table, "C" + std::to_string(k));
    table.month_count[static_cast<size_t>(slot)] = month[k];
    table.today_count[static_cast<size_t>(slot)] = today[k];
  }
  table.month_count[0] = 77;  // the work cell belongs to no conference
  const std::vector<ConferenceCounts> entries = table_counts(table);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3].name, "C3");
  EXPECT_EQ(entries[3].month_count, 2000000);
  EXPECT_EQ(entries[3].today_count, 1200);
  // The month sum includes negative counts: 1000 + 234 - 4 + 2000000 = 2001230.
  EXPECT_EQ(month_sum(entries), 2001230);
  const TodaySum sum = today_sum(entries);
  EXPECT_EQ(sum.total, 1205);  // zero and negative counts are skipped
  EXPECT_EQ(sum.active_conferences, 2);
}

TEST_F(ConferenceTableTest, TotalsOverflowEndWith215) {
  find_or_add_conference(table, "A");
  find_or_add_conference(table, "B");
  table.month_count[1] = 2147483647;
  table.month_count[2] = 0;
  // The largest 32-bit sum still fits and the run goes on (0); one more message ends it with 215.
  EXPECT_EQ(run_to_end([&] { EXPECT_EQ(month_sum(table_counts(table)), 2147483647); }), 0);
  table.month_count[2] = 1;
  EXPECT_EQ(run_to_end([&] { month_sum(table_counts(table)); }), 215);

  table.today_count[1] = 2147483647;
  table.today_count[2] = -5;  // skipped, so it cannot hide the overflow
  EXPECT_EQ(run_to_end([&] { today_sum(table_counts(table)); }), 0);
  table.today_count[2] = 1;
  EXPECT_EQ(run_to_end([&] { today_sum(table_counts(table)); }), 215);
}

// A slot outside the table's conferences is the program's own fault: in
// the tests' build it aborts at once instead of counting into a free cell.
using ConferenceTableDeathTest = ConferenceTableTest;
TEST_F(ConferenceTableDeathTest, ASlotOutsideTheConferencesAborts) {
  find_or_add_conference(table, "A");
  EXPECT_EQ(slot_index(table, 1), 1u);
  // With one conference, 0 is the work cell, 2 is still free, and the last lies past the highest
  // slot a conference can take.
  for (int slot : {0, 2, kConferenceSlots + 1})
    EXPECT_DEATH(static_cast<void>(slot_index(table, slot)),
                 "invariant broken at .*conference_table\\.h")
        << slot;
}

}  // namespace
