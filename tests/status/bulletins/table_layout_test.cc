#include "status/bulletins/table_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "status/bulletins/bulletin_fixture.h"

namespace {

using TableLayoutTest = BulletinTest;

// The heading for wTot = 5, column by column.
const std::string kHeading5 =
    " Conference             Today  Total    Conference             Today  Total";

TEST(TableLayout, ColumnWidthIsTheGroupedTextOfTheLargestCountAtLeastTheMinimum) {
  const struct {
    int32_t largest;
    int minimum;
    int width;
  } cases[] = {
      {0, kTodayMinWidth, 4},           {999, kTodayMinWidth, 4},
      {1000, kTodayMinWidth, 5},        {9999, kTodayMinWidth, 5},
      {10000, kTodayMinWidth, 6},       {0, kTotalMinWidth, 5},
      {9999, kTotalMinWidth, 5},        {10000, kTotalMinWidth, 6},
      {999999, kTotalMinWidth, 7},      {1000000, kTotalMinWidth, 9},
      {1234567890, kTotalMinWidth, 13},  // every digit is kept: "1,234,567,890"
      {INT32_MAX, kTotalMinWidth, 13},
  };
  for (const auto& c : cases)
    EXPECT_EQ(count_column_width(c.largest, c.minimum), c.width) << c.largest;
}

TEST(TableLayout, HeadingPutsTotalAfterEachTodayColumn) {
  const std::string header(" Conference             Today      Conference             Today      ");
  const std::string heading = table_heading(header, 5);
  EXPECT_EQ(heading, kHeading5);
  EXPECT_EQ(heading.size(), 75u);
  EXPECT_EQ(heading.substr(1, 10), "Conference");   // columns 2 to 11
  EXPECT_EQ(heading.substr(40, 10), "Conference");  // columns 41 to 50
  EXPECT_EQ(heading.substr(24, 5), "Today");        // columns 25 to 29
  EXPECT_EQ(heading.substr(63, 5), "Today");        // columns 64 to 68
  EXPECT_EQ(heading.substr(31, 5), "Total");        // columns 32 to 36
  EXPECT_EQ(heading.substr(70, 5), "Total");        // columns 71 to 75

  // One column more per extra character of wTot; "Total" moves right with
  // the end of the total column.
  const std::string sp13(13, ' ');
  EXPECT_EQ(table_heading(header, 6),
            " Conference" + sp13 + "Today   Total   Conference" + sp13 + "Today   Total");
  EXPECT_EQ(table_heading(header, 7).size(), 77u);
  // wTot = 9: the left "Total" meets the right "Conference", whose cells
  // start one column further right.
  const std::string wide = table_heading(header, 9);
  EXPECT_EQ(wide, " Conference" + sp13 + "Today      TotalConference" + sp13 + "Today      Total");
  EXPECT_EQ(wide.size(), 79u);
  // Wider totals than a heading of 79 columns holds keep it at 79.
  EXPECT_EQ(table_heading(header, 13).size(), 79u);
}

TEST(TableLayout, BulletinWidthFollowsTheHeadingOrTheTotalsText) {
  const struct {
    size_t heading;
    size_t totals;
    int width;
  } cases[] = {
      {75, 62, 76}, {75, 76, 76},                // not longer than heading + 1
      {75, 77, 79}, {76, 67, 77}, {79, 60, 79},  // heading + 1 = 80 is capped
      {75, 78, 79},                              // totals + 2 = 80 is capped
  };
  for (const auto& c : cases)
    EXPECT_EQ(table_bulletin_width(c.heading, c.totals), c.width) << c.heading << " " << c.totals;
}

TEST(TableLayout, CentringIndent) {
  EXPECT_EQ(centring_indent(76, 63), 6);
  EXPECT_EQ(centring_indent(76, 62), 7);
  EXPECT_EQ(centring_indent(76, 76), 0);
  EXPECT_EQ(centring_indent(76, 77), 0);
  EXPECT_EQ(centring_indent(48, 200), 0);
}

struct RowCase {
  int entries;
  std::vector<TableRowEntries> rows;
};

TEST(TableLayout, RowOrderListsTheFirstHalfLeftAndTheRestRight) {
  const RowCase cases[] = {
      {0, {}},
      {1, {{1, 0}}},
      {2, {{1, 2}}},
      {4, {{1, 3}, {2, 4}}},
      {7, {{1, 5}, {2, 6}, {3, 7}, {4, 0}}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.entries);
    ASSERT_EQ(table_row_count(c.entries), static_cast<int>(c.rows.size()));
    for (int r = 1; r <= table_row_count(c.entries); ++r) {
      const TableRowEntries row = table_row_entries(c.entries, r);
      EXPECT_EQ(row.left, c.rows[r - 1].left) << "row " << r;
      EXPECT_EQ(row.right, c.rows[r - 1].right) << "row " << r;
    }
  }
  EXPECT_EQ(table_row_count(1501), 751);
  EXPECT_EQ(table_row_entries(1501, 750).right, 1501);
  EXPECT_EQ(table_row_entries(1501, 751).left, 751);
  EXPECT_EQ(table_row_entries(1501, 751).right, 0);
}

// Rows written on their own: a bulletin line without its CR LF.
class TableRowTest : public TableLayoutTest {
 protected:
  std::string row(TableWidths widths, bool mail_today, const ConferenceCounts& left,
                  const ConferenceCounts* right) {
    std::string line = written(
        [&](TextWriter& out) { write_table_row(out, style, widths, mail_today, left, right); });
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    return line.substr(0, line.size() - 2);
  }
};

// A PCB row shows where the colour strings go: the total's colour follows
// its count.
TEST_F(TableRowTest, CellsWithMailToday) {
  const ConferenceCounts programming{"Programming", 0, 1200};
  EXPECT_EQ(row({4, 5}, true, {"Announcements", 3, 999}, &programming),
            " @X0FAnnouncements@X09.......... @X0A   3  @X0B  999    "
            "@X0FProgramming@X09............ @X0A   0  @X0D1,200");
}

TEST_F(TableRowTest, CellsWithoutMailTodayShowDotsInBlue) {
  EXPECT_EQ(row({4, 5}, false, {"general", 12, 4000}, nullptr),
            " @X0Fgeneral@X09................ @X09....  @X0C4,000    ");
  const ConferenceCounts general{"general", 12, 4000};
  const std::string text = row({6, 6}, false, {"A", 0, 1}, &general);
  EXPECT_EQ(text.substr(text.find("@X0Fgeneral")),
            "@X0Fgeneral@X09.............. @X09......  @X0C 4,000");
}

TEST_F(TableRowTest, TotalsAreColouredByTheirCount) {
  const struct {
    int32_t count;
    const char* colour;
  } cases[] = {{999, "@X0B"}, {1000, "@X0D"}, {3999, "@X0D"}, {4000, "@X0C"}};
  for (const auto& c : cases) {
    const std::string text = row({4, 5}, true, {"A", 0, c.count}, nullptr);
    EXPECT_NE(text.find("  " + std::string(c.colour)), std::string::npos) << c.count;
  }
}

struct ColumnCase {
  std::string name;
  TableWidths widths;
  int32_t left_today;
  int32_t left_total;
  int32_t right_total;
  std::string row;
};

// Whole rows in ASCII: the today counts end in columns 29 and 68 whatever
// wT is; a long name or a wide total pushes the rest to the right.
TEST_F(TableRowTest, RowColumns) {
  use_format(DisplayFormat::kAscii, true);
  const ColumnCase cases[] = {
      {"Cooking",
       {4, 5},
       7,
       3999,
       45,
       " Cooking................    7  3,999    Ham Radio..............    0     45"},
      // wT = 6: two fewer dots.
      {"Cooking",
       {6, 5},
       12345,
       3999,
       45,
       " Cooking.............. 12,345  3,999    Ham Radio............      0     45"},
      // wTot = 6: the left total and its spaces still fill 9 columns.
      {"Cooking",
       {4, 6},
       7,
       12000,
       45,
       " Cooking................    7  12,000   Ham Radio..............    0      45"},
      // wTot = 9: the left total gets one trailing space and the right cell
      // moves one column to the right.
      {"Cooking",
       {4, 9},
       7,
       1000000,
       45,
       " Cooking................    7  1,000,000 Ham Radio..............    0         45"},
      // A 24-character name gets no dots and widens its cell by one column.
      {"ABCDEFGHIJKLMNOPQRSTUVWX",
       {4, 5},
       7,
       3999,
       45,
       " ABCDEFGHIJKLMNOPQRSTUVWX    7  3,999    Ham Radio..............    0     45"},
      // 23 characters with wT = 4 fill the name columns exactly.
      {"ABCDEFGHIJKLMNOPQRSTUVW",
       {4, 5},
       7,
       3999,
       45,
       " ABCDEFGHIJKLMNOPQRSTUVW    7  3,999    Ham Radio..............    0     45"},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.row);
    const ConferenceCounts right{"Ham Radio", 0, c.right_total};
    EXPECT_EQ(row(c.widths, true, {c.name, c.left_today, c.left_total}, &right), c.row);
  }
  const ConferenceCounts right{"Ham Radio", 0, 45};
  const std::string text = row({4, 5}, true, {"Cooking", 7, 3999}, &right);
  EXPECT_EQ(text.substr(25, 4), "   7");  // columns 26 to 29
  EXPECT_EQ(text.substr(64, 4), "   0");  // columns 65 to 68
  EXPECT_EQ(text.substr(70), "   45");    // columns 71 to 75
}

// The rules of a bulletin are only ever cut: one that needs more width than
// the rules have left keeps their width, and that width comes back.
TEST_F(TableLayoutTest, RulesAreCutButNeverLengthened) {
  use_format(DisplayFormat::kAscii, true);
  const ConferenceCounts entries[] = {{"Big", 0, 10000}, {"Small", 0, 5}};  // W = 77
  for (const auto& [rules, after] : {std::pair{79, 77}, std::pair{76, 76}}) {
    const int before = rules;  // a lambda may not capture a structured binding in C++20
    int width = 0;
    const std::vector<std::string> lines = lines_of(written([&](TextWriter& out) {
      width = write_table_bulletin(out, style, before, table_text(), {4, 6}, entries);
    }));
    EXPECT_EQ(width, after);
    EXPECT_EQ(lines.at(0).size(), static_cast<size_t>(after));
    EXPECT_EQ(lines.at(2), std::string(static_cast<size_t>(after), '='));
    EXPECT_EQ(lines.at(4), std::string(static_cast<size_t>(after), '-'));
    EXPECT_EQ(lines.at(3).size(), 76u);  // the heading keeps its own width
    EXPECT_EQ(lines.back().size(), static_cast<size_t>(after));
  }
}

// The today totals line is centred in the bulletin's width, at most 40
// spaces in; it is left out without mail today.
TEST_F(TableLayoutTest, TodayTotalsLineOnlyWithMailToday) {
  use_format(DisplayFormat::kAscii, true);
  const ConferenceCounts with_mail[] = {{"A", 3, 10}, {"B", 0, 5}, {"C", 22, 30}};
  std::vector<std::string> lines = lines_of(written([&](TextWriter& out) {
    write_table_bulletin(out, style, kFullRuleWidth, table_text(Direction::kExport), {4, 5},
                         with_mail);
  }));
  // "Total Messages Exported 12-21-95 in 2 conferences: 25": 53 characters
  // in 76 columns.
  ASSERT_EQ(lines.size(), 5u + 2u + 4u);
  EXPECT_EQ(lines[8],
            std::string(11, ' ') + "Total Messages Exported 12-21-95 in 2 conferences: 25");
  EXPECT_EQ(lines[1], std::string(6, ' ') +
                          "MetroNet Network Mail Export Status: Thursday, 12-21-95, 07:45p");

  const ConferenceCounts without_mail[] = {{"A", 0, 10}, {"B", -2, 5}};
  lines = lines_of(written([&](TextWriter& out) {
    write_table_bulletin(out, style, kFullRuleWidth, table_text(), {4, 5}, without_mail);
  }));
  ASSERT_EQ(lines.size(), 5u + 1u + 3u);
  EXPECT_EQ(lines[7], "       Total Messages 12-01-95 through 12-21-95 in 2 conferences: 15");
}

}  // namespace
