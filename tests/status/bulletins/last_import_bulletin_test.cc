#include "status/bulletins/last_import_bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "status/bulletins/bulletin_fixture.h"

namespace {

class LastImportBulletinTest : public BulletinTest {
 protected:
  // Seven conferences with 807 messages, 42 of them today in three.
  void add_seven_conferences() {
    const struct {
      const char* name;
      int32_t month;
      int32_t today;
    } rows[] = {{"Announcements", 12, 0}, {"Cooking", 300, 20}, {"general", 200, 0},
                {"Ham Radio", 45, 12},    {"Music", 100, 0},    {"Programming", 140, 10},
                {"Trading Post", 10, 0}};
    for (const auto& row : rows)
      add_conference(row.name, row.month, row.today);
  }

  std::string write_bulletin() {
    return written([&](TextWriter& out) {
      write_last_import_bulletin(out, style, table_counts(table),
                                 {system_name, network_name, last_import_date, last_import_time,
                                  log_start_date, period_end});
    });
  }

  std::vector<std::string> bulletin_lines() { return lines_of(write_bulletin()); }

  std::string last_import_date = "12-21-95";
  std::string last_import_time = "06:10p";
};

// 12-01-95 to 12-21-95, 7 conferences, 807 messages: the month totals text
// has 62 characters, so the bulletin is 67 wide with a margin of 6.
TEST_F(LastImportBulletinTest, SevenConferencesInTwoFormats) {
  add_seven_conferences();
  EXPECT_EQ(write_bulletin(), expected_fixture("last_import_pcb_bright.txt"));
  use_format(DisplayFormat::kAnsi2, false);
  EXPECT_EQ(write_bulletin(), expected_fixture("last_import_ansi2_normal.txt"));
}

TEST_F(LastImportBulletinTest, CreditLineFillsTheWidth) {
  use_format(DisplayFormat::kAscii, true);
  add_seven_conferences();
  const std::vector<std::string> lines = bulletin_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], std::string(6, ' ') + "=(Vantole v3-B)" + std::string(52, '='));
}

// The width is measured on the month total without separators; the line
// shows it grouped.
TEST_F(LastImportBulletinTest, LargeMonthTotalIsMeasuredWithoutSeparators) {
  use_format(DisplayFormat::kAscii, true);
  add_seven_conferences();
  add_conference("Announcements", 1012, 0);  // the month sum becomes 1,807
  const std::vector<std::string> lines = bulletin_lines();
  ASSERT_EQ(lines.size(), 5u);
  // 63 characters measured: W = 68, margin 5.
  EXPECT_EQ(lines[0].size(), 5u + 68u);
  EXPECT_EQ(lines[3], std::string(5, ' ') +
                          "  Total Messages 12-01-95 through 12-21-95 in 7 conferences: 1,807");
  EXPECT_EQ(lines[4], std::string(5, ' ') + "=(Vantole v3-B)" + std::string(53, '='));
}

// Line 3 is centred as if it showed the table's conference count, while it
// shows the number of conferences with mail today.
TEST_F(LastImportBulletinTest, TodayLineIsCentredOnTheConferenceCount) {
  use_format(DisplayFormat::kAscii, true);
  for (int i = 1; i <= 120; ++i)
    add_conference("Conf" + std::to_string(1000 + i), 10, i <= 8 ? 5 : 0);
  const std::vector<std::string> lines = bulletin_lines();
  ASSERT_EQ(lines.size(), 5u);
  // T3 "... in 120 conferences: 1200" has 65 characters: W = 70, margin 4.
  // Measured: "Total Messages Imported in 120 conferences: 40" (46): indent 12.
  EXPECT_EQ(lines[2], std::string(4 + 12, ' ') + "Total Messages Imported in 8 conferences: 40");
  EXPECT_EQ(lines[3], std::string(4, ' ') +
                          "  Total Messages 12-01-95 through 12-21-95 in 120 conferences: 1,200");
}

// The heading is measured with the log's last date, and the lines show the
// date of the last import.
TEST_F(LastImportBulletinTest, DatesOfTheHeadingAndTheMonthLine) {
  use_format(DisplayFormat::kAscii, true);
  add_seven_conferences();
  period_end = "12-22-95";
  last_import_date = "12-20-95";
  last_import_time = "11:05a";
  const std::vector<std::string> lines = bulletin_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1],
            std::string(13, ' ') + "The Last MetroNet Import Mail was 12-20-95 at 11:05a");
  EXPECT_EQ(lines[3], std::string(6, ' ') +
                          "  Total Messages 12-01-95 through 12-20-95 in 7 conferences: 807");
}

}  // namespace
