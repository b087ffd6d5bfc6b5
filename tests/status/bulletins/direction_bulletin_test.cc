/*
 * Writes the import and export table bulletins from an in-memory conference table and checks them
 * two ways: whole texts against stored fixtures, and single lines against expected strings. Each
 * test fills the inherited table, picks a display format, lets the writer run through a temporary
 * file and examines the text read back. Format, clock and counts are read when the bulletin is
 * written, so they have to be set first. Column positions are checked in the ASCII format, whose
 * rows carry no colour codes that would shift them. The no-entries bulletin, which takes no table,
 * is covered at the end.
 */
#include "status/bulletins/direction_bulletin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/screen.h"
#include "status/bulletins/bulletin_fixture.h"

namespace {

class DirectionBulletinTest : public BulletinTest {
 protected:
  // Five conferences, added out of order; "general" sorts among the others
  // only when case is ignored. 25 messages today in three of them.
  void add_small_table(bool mail_today) {
    // The month counts stay below 10,000 so that the table keeps its narrowest width of 76.
    // Changing a name or count here also means changing the stored fixtures.
    add_conference("Programming", 1200, mail_today ? 15 : 0);
    add_conference("general", 4000, 0);
    add_conference("Announcements", 999, mail_today ? 3 : 0);
    add_conference("Ham Radio", 45, 0);
    add_conference("Cooking", 3999, mail_today ? 7 : 0);
  }

  // Every call writes the table as it stands and replaces `width`. The lambda may capture by
  // reference because `written` runs it before returning.
  std::string write_bulletin(Direction direction = Direction::kImport) {
    return written([&](TextWriter& out) {
      width = write_direction_bulletin(out, table, style, table_text(direction));
    });
  }

  std::vector<std::string> bulletin_lines() { return lines_of(write_bulletin()); }

  // Row r of a bulletin: the sixth line is the first row.
  static std::string row(const std::vector<std::string>& lines, int r) {
    return lines.at(static_cast<size_t>(4 + r));
  }

  // Holds the writer's return value from the latest write_bulletin(), so read it only after that
  // call.
  int width = 0;
};

TEST_F(DirectionBulletinTest, SmallTableInEveryFormat) {
  const struct {
    DisplayFormat format;
    bool bright;
    std::string fixture;
  } cases[] = {
      {DisplayFormat::kPcb, true, "import_pcb_bright.txt"},
      {DisplayFormat::kPcb2, false, "import_pcb2_normal.txt"},
      {DisplayFormat::kAnsi, true, "import_ansi_bright.txt"},
      {DisplayFormat::kAnsi2, false, "import_ansi2_normal.txt"},
      {DisplayFormat::kAscii, true, "import_ascii_bright.txt"},
      {DisplayFormat::kAscii2, false, "import_ascii2_normal.txt"},
  };
  // Filled once for all six formats: the first write sorts the table, and the later ones must give
  // the right rows from a table already in order.
  add_small_table(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    use_format(c.format, c.bright);
    EXPECT_EQ(write_bulletin(), expected_fixture(c.fixture));
    EXPECT_EQ(width, 76);  // the width the rules were cut to
  }
  // Slots count from 1. Ignoring case, the order is Announcements, Cooking, general, so "general"
  // lands in slot 3; a sort by byte value would put it last, in slot 5.
  EXPECT_EQ(table.name[3], "general");  // the table was sorted
}

// Without mail today every today column shows dots in Blue and the today
// totals line is left out.
TEST_F(DirectionBulletinTest, ExportWithoutMailToday) {
  add_small_table(false);
  EXPECT_EQ(write_bulletin(Direction::kExport), expected_fixture("export_no_mail_pcb_bright.txt"));
}

// Names run down the left column first and then down the right, with the extra one on the left
// when the count is odd. Seven conferences give four rows: C1 to C4 on the left, C5 to C7 on the
// right.
TEST_F(DirectionBulletinTest, RowOrderFor1And4And7Conferences) {
  use_format(DisplayFormat::kAscii, true);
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
    // The table outlives a pass of the loop, so conferences of the previous case would otherwise
    // be counted again.
    empty_table(table);
    for (int i = c.count; i >= 1; --i)  // added backwards: the bulletin sorts them
      add_conference("C" + std::to_string(i), i, 0);
    const std::vector<std::string> lines = bulletin_lines();
    // Five lines stand above the rows and three below. The three hold only because no conference
    // has mail today, which leaves out the today totals line.
    ASSERT_EQ(lines.size(), 5 + c.rows.size() + 3);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const std::string text = row(lines, static_cast<int>(r + 1));
      // A row opens with one space, so the left name starts at offset 1; the right cell starts at
      // offset 40.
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
  use_format(DisplayFormat::kAscii, true);
  for (int i = 1; i <= kConferenceSlots; ++i) {
    char name[16];
    // Numbers run downwards, from Conf1501 to Conf0001, so the table is filled in reverse of the
    // order expected in the bulletin.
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
  // With 1501 names the left column takes 751, so the right one starts at Conf0752 and ends one
  // row early, at row 750.
  EXPECT_EQ(row(lines, 750).substr(40, 8), "Conf1501");
  EXPECT_EQ(row(lines, 751), " Conf0751............... ....      1    ");
  // The totals text has 67 characters, which gives an indent of (76 - 67) div 2 = 4.
  EXPECT_EQ(lines[757], "    Total Messages 12-01-95 through 12-21-95 in 1501 conferences: 1,501");
  EXPECT_EQ(lines[758].size(), 76u);
}

// A conference without mail shows 0 as soon as another one has mail today; the dots in the today
// column are for a day without any mail at all.
TEST_F(DirectionBulletinTest, MailTodayShowsZeroInGreenForConferencesWithout) {
  add_small_table(true);
  const std::string text = write_bulletin();
  EXPECT_NE(text.find("@X0FHam Radio@X09.............. @X0A   0  @X0B   45"), std::string::npos);
}

// The largest counts decide the column widths, and with them the heading,
// the rows and the bulletin's width.
TEST_F(DirectionBulletinTest, ColumnWidthsFollowTheLargestCounts) {
  struct Conference {
    std::string name;
    int32_t month;
    int32_t today;
  };
  // In the third case the today column grows from 4 to 6 characters and the name field shrinks
  // from 23 to 21, so the total column stays in place; the width of 77 comes from the total of
  // 20,000. In the last case the 24-character name pushes the right cell from offset 40 to 41,
  // while the rules stay at 76.
  const struct {
    const char* what;
    std::vector<Conference> conferences;
    int width;
    std::string heading;  // empty: not checked
    std::string first_row;
    std::string month_line;  // empty: not checked
  } cases[] = {
      {"a total of 10,000 widens the total column and the heading by one",
       {{"Big", 10000, 2}, {"Small", 5, 1}},
       77,
       " Conference             Today   Total   Conference             Today   Total",
       " Big....................    2  10,000   Small..................    1       5",
       "      Total Messages 12-01-95 through 12-21-95 in 2 conferences: 10,005"},
      {"a total of 1,000,000 gives the left total one trailing space and moves the right cell",
       {{"Big", 1000000, 0}, {"Small", 5, 0}},
       79,
       " Conference             Today      TotalConference             Today      Total",
       " Big.................... ....  1,000,000 Small.................. ....          5",
       ""},
      {"a today count of 10,000 takes its room from the dots",
       {{"Busy", 20000, 10000}, {"Quiet", 40, 3}},
       77,
       "",
       " Busy................. 10,000  20,000   Quiet................      3      40",
       ""},
      {"a 24-character name gets no dots and widens its cell",
       {{"ABCDEFGHIJKLMNOPQRSTUVWX", 12, 0}, {"Z", 3, 0}},
       76,
       "",
       " ABCDEFGHIJKLMNOPQRSTUVWX ....     12    Z...................... ....      3",
       ""},
  };
  use_format(DisplayFormat::kAscii, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_table(table);
    for (const Conference& conference : c.conferences)
      add_conference(conference.name, conference.month, conference.today);
    // This call also sets `width`, so it has to come before the checks below.
    const std::vector<std::string> lines = bulletin_lines();
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(lines.at(2), std::string(static_cast<size_t>(c.width), '='));
    if (!c.heading.empty()) {
      EXPECT_EQ(lines.at(3), c.heading);
    }
    EXPECT_EQ(row(lines, 1), c.first_row);
    if (!c.month_line.empty()) {
      // The month totals are the last line but one, just above the credit line, however many rows
      // there are.
      EXPECT_EQ(lines.at(lines.size() - 2), c.month_line);
    }
  }
}

// A total of 10,000: the totals indent is (77 - 65) div 2 = 6, so the credit
// line's offset is 5.
TEST_F(DirectionBulletinTest, CreditOffsetIsTheTotalsIndentLessOne) {
  use_format(DisplayFormat::kAscii, true);
  add_conference("Big", 10000, 2);
  add_conference("Small", 5, 1);
  const std::vector<std::string> lines = bulletin_lines();
  // Five signs and the 14 characters of the credit make 19; the rest of the line is filled up to
  // the width of 77.
  EXPECT_EQ(lines.back(), "=====(Vantole v3-B)" + std::string(77 - 19, '='));
}

// The text depends on the names, the clock and the style alone, so the table is left empty and no
// width is checked.
TEST_F(DirectionBulletinTest, NoEntriesBulletin) {
  EXPECT_EQ(written([&](TextWriter& out) {
              write_no_entries_bulletin(out, style, system_name, network_name, clock);
            }),
            expected_fixture("no_entries_pcb_bright.txt"));
  use_format(DisplayFormat::kAnsi2, false);
  EXPECT_EQ(written([&](TextWriter& out) {
              write_no_entries_bulletin(out, style, system_name, network_name, clock);
            }),
            expected_fixture("no_entries_ansi2_normal.txt"));
}

// A longer heading widens the no-entries bulletin beyond its 48 columns.
TEST_F(DirectionBulletinTest, NoEntriesBulletinWidth) {
  use_format(DisplayFormat::kAscii, true);
  // One letter longer than the fixture's Thursday. The heading is then 18 characters of network
  // name, 22 of " Network Mail Status: " and 19 of weekday and date, 59 in all.
  clock.run_weekday = "Wednesday";
  const std::vector<std::string> lines = lines_of(written([&](TextWriter& out) {
    write_no_entries_bulletin(out, style, system_name, "Eighteen Char Name", clock);
  }));
  ASSERT_EQ(lines.size(), 5u);
  // H0 has 59 characters: W = 61, margin 9, heading indent 1, inner indent 11.
  EXPECT_EQ(lines[1],
            std::string(10, ' ') + "Eighteen Char Name Network Mail Status: Wednesday, 12-21-95");
  EXPECT_EQ(lines[2], std::string(9, ' ') + std::string(61, '-'));
  EXPECT_EQ(lines[3], std::string(20, ' ') + "......... No Entries Found! .........");
  // The credit line starts at the same margin as the rule above it and is filled to the same 61
  // columns: 15 characters up to the closing bracket, then 46 signs.
  EXPECT_EQ(lines[4], std::string(9, ' ') + "=(Vantole v3-B)" + std::string(61 - 15, '='));
}

}  // namespace
