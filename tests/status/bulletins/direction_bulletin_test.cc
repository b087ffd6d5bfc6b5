#include "status/bulletins/direction_bulletin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/screen.h"
#include "platform/failure.h"
#include "status/bulletins/bulletin_fixture.h"
#include "status/log/conference_table.h"

namespace {

constexpr unsigned char kWhiteAttr = 0x0F;
constexpr unsigned char kLightRedAttr = 0x0C;
constexpr unsigned char kYellowAttr = 0x0E;

class DirectionBulletinTest : public BulletinTest {
 protected:
  // Five conferences, added out of order; "general" sorts among the others
  // only when case is ignored. 25 messages today in three of them.
  void add_small_table(bool mail_today) {
    add_conference("Programming", 1200, mail_today ? 15 : 0);
    add_conference("general", 4000, 0);
    add_conference("Announcements", 999, mail_today ? 3 : 0);
    add_conference("Ham Radio", 45, 0);
    add_conference("Cooking", 3999, mail_today ? 7 : 0);
  }

  std::string write_bulletin() {
    EXPECT_EQ(end_code([&] { write_direction_bulletin(*context); }), -1);
    return read_file("BLT1");
  }

  std::vector<std::string> bulletin_lines() { return lines_of(write_bulletin()); }

  // Row r of an ASCII bulletin: the sixth line is the first row.
  static std::string row(const std::vector<std::string>& lines, int r) {
    return lines.at(static_cast<size_t>(4 + r));
  }

  std::string error_file() { return read_file("VANTOLE.ERR"); }
};

TEST_F(DirectionBulletinTest, SmallTableInEveryFormat) {
  const struct {
    std::string keyword;
    bool bright;
    std::string fixture;
  } cases[] = {
      {"PCB", true, "import_pcb_bright.txt"},     {"PCB2", false, "import_pcb2_normal.txt"},
      {"ANSI", true, "import_ansi_bright.txt"},   {"ANSI2", false, "import_ansi2_normal.txt"},
      {"ASCII", true, "import_ascii_bright.txt"}, {"ASCII2", false, "import_ascii2_normal.txt"},
  };
  add_small_table(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    use_format(c.keyword, c.bright);
    EXPECT_EQ(write_bulletin(), expected_fixture(c.fixture));
    EXPECT_EQ(context->style.double_rule.size(), 76u);  // left at the bulletin's width
    EXPECT_EQ(context->style.single_rule.size(), 76u);
  }
  EXPECT_EQ(context->table.name[3], "general");  // the table was sorted
}

// Without mail today every today column shows dots in Blue and the today
// totals line is left out.
TEST_F(DirectionBulletinTest, ExportWithoutMailToday) {
  add_small_table(false);
  context->direction = "Export";
  context->current_bulletin_path = "C:\\BLT2";
  EXPECT_EQ(end_code([&] { write_direction_bulletin(*context); }), -1);
  EXPECT_EQ(read_file("BLT2"), expected_fixture("export_no_mail_pcb_bright.txt"));
  EXPECT_FALSE(exists("BLT1"));
}

TEST_F(DirectionBulletinTest, RowOrderFor1And4And7Conferences) {
  use_format("ASCII", true);
  const struct {
    int count;
    std::vector<std::pair<std::string, std::string>> rows;  // left and right names
  } cases[] = {
      {1, {{"C1", ""}}},
      {4, {{"C1", "C3"}, {"C2", "C4"}}},
      {7, {{"C1", "C5"}, {"C2", "C6"}, {"C3", "C7"}, {"C4", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    empty_table(context->table);
    for (int i = c.count; i >= 1; --i)  // added backwards: the bulletin sorts them
      add_conference("C" + std::to_string(i), i, 0);
    const std::vector<std::string> lines = bulletin_lines();
    ASSERT_EQ(lines.size(), 5 + c.rows.size() + 3);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const std::string text = row(lines, static_cast<int>(r + 1));
      EXPECT_EQ(text.substr(1, 2), c.rows[r].first) << text;
      if (c.rows[r].second.empty()) {
        EXPECT_EQ(text.size(), 40u) << text;  // a left cell only, with its trailing spaces
      } else {
        EXPECT_EQ(text.substr(40, 2), c.rows[r].second) << text;
      }
    }
  }
}

TEST_F(DirectionBulletinTest, FullTableHas751RowsAnd76Columns) {
  use_format("ASCII", true);
  for (int i = 1; i <= kConferenceSlots; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Conf%04d", kConferenceSlots + 1 - i);
    add_conference(name, 1, 0);
  }
  const std::vector<std::string> lines = bulletin_lines();
  ASSERT_EQ(lines.size(), 5u + 751u + 3u);
  EXPECT_EQ(lines[0].size(), 76u);
  EXPECT_EQ(lines[2], std::string(76, '='));
  EXPECT_EQ(lines[4], std::string(76, '-'));
  EXPECT_EQ(row(lines, 1).substr(0, 9), " Conf0001");
  EXPECT_EQ(row(lines, 1).substr(40, 8), "Conf0752");
  EXPECT_EQ(row(lines, 750).substr(40, 8), "Conf1501");
  EXPECT_EQ(row(lines, 751), " Conf0751............... ....      1    ");
  EXPECT_EQ(lines[757], "    Total Messages 12-01-95 through 12-21-95 in 1501 conferences: 1,501");
  EXPECT_EQ(lines[758].size(), 76u);
}

TEST_F(DirectionBulletinTest, MailTodayShowsZeroInGreenForConferencesWithout) {
  add_small_table(true);
  const std::string text = write_bulletin();
  EXPECT_NE(text.find("@X0FHam Radio@X09.............. @X0A   0  @X0B   45"), std::string::npos);
}

// A largest total of 10,000 widens the total column and the heading by one,
// so the bulletin is 77 columns wide.
TEST_F(DirectionBulletinTest, TotalWidthSix) {
  use_format("ASCII", true);
  add_conference("Big", 10000, 2);
  add_conference("Small", 5, 1);
  const std::vector<std::string> lines = bulletin_lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[3],
            " Conference             Today   Total   Conference             Today   Total");
  EXPECT_EQ(lines[2], std::string(77, '='));
  EXPECT_EQ(row(lines, 1),
            " Big....................    2  10,000   Small..................    1       5");
  EXPECT_EQ(lines[8], "      Total Messages 12-01-95 through 12-21-95 in 2 conferences: 10,005");
  // Totals indent (77 - 65) div 2 = 6, so the credit line's offset is 5.
  EXPECT_EQ(lines[9], "=====(Vantole v3-B)" + std::string(77 - 19, '='));
}

// A largest total of 1,000,000 makes the total column 9 wide: the left total
// with its trailing space fills 10 columns and the right cell moves one
// column right; the heading reaches 79 columns, the widest a bulletin gets.
TEST_F(DirectionBulletinTest, TotalWidthNine) {
  use_format("ASCII", true);
  add_conference("Big", 1000000, 0);
  add_conference("Small", 5, 0);
  const std::vector<std::string> lines = bulletin_lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3].size(), 79u);
  EXPECT_EQ(lines[2], std::string(79, '='));
  EXPECT_EQ(row(lines, 1),
            " Big.................... ....  1,000,000 Small.................. ....          5");
}

TEST_F(DirectionBulletinTest, TodayWidthSixTakesItsRoomFromTheDots) {
  use_format("ASCII", true);
  add_conference("Busy", 20000, 10000);
  add_conference("Quiet", 40, 3);
  const std::vector<std::string> lines = bulletin_lines();
  EXPECT_EQ(row(lines, 1),
            " Busy................. 10,000  20,000   Quiet................      3      40");
  EXPECT_EQ(row(lines, 1).substr(23, 6), "10,000");  // ends in column 29
  EXPECT_EQ(row(lines, 1).substr(67, 1), "3");       // ends in column 68
}

TEST_F(DirectionBulletinTest, TwentyFourCharacterNameGetsNoDots) {
  use_format("ASCII", true);
  add_conference("ABCDEFGHIJKLMNOPQRSTUVWX", 12, 0);
  add_conference("Z", 3, 0);
  const std::vector<std::string> lines = bulletin_lines();
  EXPECT_EQ(row(lines, 1),
            " ABCDEFGHIJKLMNOPQRSTUVWX ....     12    Z...................... ....      3");
}

TEST_F(DirectionBulletinTest, EmptyCurrentDateIsShownAsTheRunDate) {
  use_format("ASCII", true);
  context->scanner.current_date.clear();
  context->clock.run_date = "12-22-95";
  add_conference("General", 7, 0);
  const std::vector<std::string> lines = bulletin_lines();
  EXPECT_EQ(lines[lines.size() - 2],
            "        Total Messages 12-01-95 through 12-22-95 in 1 conferences: 7");
  EXPECT_EQ(context->scanner.current_date, "12-22-95");
}

// An empty table writes the no-entries bulletin and ends the run.
TEST_F(DirectionBulletinTest, EmptyTableWritesNoEntriesAndTerminates) {
  write_file("BLT1", "old bulletin\r\n");
  EXPECT_EQ(end_code([&] { write_direction_bulletin(*context); }), kExitUsage);
  EXPECT_EQ(read_file("BLT1"), expected_fixture("no_entries_pcb_bright.txt"));
  EXPECT_NE(error_file().find("\r\nConference count was zero\r\n"), std::string::npos);
}

TEST_F(DirectionBulletinTest, UncreatableBulletinTerminates) {
  context->current_bulletin_path = "Q:\\BLT1";  // drive Q: is not mapped
  set_env("DOS_DRIVE_Q", nullptr);
  add_small_table(true);
  EXPECT_EQ(end_code([&] { write_direction_bulletin(*context); }), kExitUsage);
  EXPECT_NE(error_file().find("\r\nUnable to open Q:\\BLT1\r\n"), std::string::npos);
}

TEST_F(DirectionBulletinTest, NoEntriesBulletin) {
  EXPECT_EQ(end_code([&] { write_no_entries_bulletin(*context); }), -1);
  EXPECT_EQ(read_file("BLT1"), expected_fixture("no_entries_pcb_bright.txt"));

  // It sets the style up itself, names no direction, and is the same for
  // both passes.
  use_format("ANSI2", false);
  context->style.double_rule.resize(20);
  context->direction = "Export";
  context->current_bulletin_path = "C:\\BLT2";
  EXPECT_EQ(end_code([&] { write_no_entries_bulletin(*context); }), -1);
  EXPECT_EQ(read_file("BLT2"), expected_fixture("no_entries_ansi2_normal.txt"));
  context->direction.clear();  // as when the mail log is missing
  EXPECT_EQ(end_code([&] { write_no_entries_bulletin(*context); }), -1);
  EXPECT_EQ(read_file("BLT2"), expected_fixture("no_entries_ansi2_normal.txt"));
}

// A longer heading widens the no-entries bulletin beyond its 48 columns.
TEST_F(DirectionBulletinTest, NoEntriesBulletinWidth) {
  use_format("ASCII", true);
  context->config.network_name = "Eighteen Char Name";
  context->clock.run_weekday = "Wednesday";
  ASSERT_EQ(end_code([&] { write_no_entries_bulletin(*context); }), -1);
  const std::vector<std::string> lines = lines_of(read_file("BLT1"));
  ASSERT_EQ(lines.size(), 5u);
  // H0 has 59 characters: W = 61, margin 9, heading indent 1, inner indent 11.
  EXPECT_EQ(lines[1],
            std::string(10, ' ') + "Eighteen Char Name Network Mail Status: Wednesday, 12-21-95");
  EXPECT_EQ(lines[2], std::string(9, ' ') + std::string(61, '-'));
  EXPECT_EQ(lines[3], std::string(20, ' ') + "......... No Entries Found! .........");
  EXPECT_EQ(lines[4], std::string(9, ' ') + "=(Vantole v3-B)" + std::string(61 - 15, '='));
}

TEST_F(DirectionBulletinTest, UncreatableNoEntriesBulletinShowsTheUsageScreen) {
  context->current_bulletin_path = "Q:\\BLT1";
  set_env("DOS_DRIVE_Q", nullptr);
  EXPECT_EQ(end_code([&] { write_no_entries_bulletin(*context); }), kExitUsage);
  EXPECT_NE(error_file().find("Command line/configuration option error"), std::string::npos);
}

TEST_F(DirectionBulletinTest, ProgressLabelNamesThePassAndItsBulletin) {
  const int row_number = 3;
  context->progress_row = row_number;
  go_to(context->console, 28, row_number);
  console_write(context->console, "left over text here");
  show_bulletin_progress(*context);
  expect_row(row_number,
             {{std::string(34, ' '), 0x07}, {"Import: ", kWhiteAttr}, {"BLT1", kLightRedAttr}});
  EXPECT_EQ(context->console.screen.attribute & 0x0F, kYellowAttr);

  context->direction = "Export";
  show_bulletin_progress(*context);
  EXPECT_EQ(row_text(row_number), std::string(34, ' ') + "Export: BLT2");
}

}  // namespace
