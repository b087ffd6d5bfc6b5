#include "status/bulletins/table_layout.h"

#include <gtest/gtest.h>

#include <string>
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

TEST_F(TableLayoutTest, RulesAreCutButNeverLengthened) {
  cut_rules(context->style, 76);
  EXPECT_EQ(context->style.double_rule.size(), 76u);
  EXPECT_EQ(context->style.single_rule.size(), 76u);
  cut_rules(context->style, 77);
  EXPECT_EQ(context->style.double_rule.size(), 76u);
  EXPECT_EQ(context->style.single_rule.size(), 76u);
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

// Cells in ASCII show their columns as they are; a PCB cell shows where the
// colour strings go.
TEST_F(TableLayoutTest, CellsWithMailToday) {
  std::string row = " ";
  format_left_cell(row, context->style, {"Announcements", "3", "999", 999}, true, {4, 5});
  EXPECT_EQ(row, " @X0FAnnouncements@X09.......... @X0A   3  @X0B  999    ");
  EXPECT_EQ(context->style.today_colour, "@X0A");
  format_right_cell(row, context->style, {"Programming", "0", "1,200", 1200}, true, {4, 5});
  EXPECT_EQ(row,
            " @X0FAnnouncements@X09.......... @X0A   3  @X0B  999    "
            "@X0FProgramming@X09............ @X0A   0  @X0D1,200");
  EXPECT_EQ(context->style.count_colour, "@X0D");
}

TEST_F(TableLayoutTest, CellsWithoutMailTodayShowDotsInBlue) {
  std::string row;
  format_left_cell(row, context->style, {"general", "12", "4,000", 4000}, false, {4, 5});
  EXPECT_EQ(row, "@X0Fgeneral@X09................ @X09....  @X0C4,000    ");
  EXPECT_EQ(context->style.today_colour, "@X09");
  row.clear();
  format_right_cell(row, context->style, {"general", "12", "4,000", 4000}, false, {6, 6});
  EXPECT_EQ(row, "@X0Fgeneral@X09.............. @X09......  @X0C 4,000");
}

TEST_F(TableLayoutTest, TotalsAreColouredByTheirCount) {
  const struct {
    int32_t count;
    const char* text;
    const char* colour;
  } cases[] = {{999, "999", "@X0B"},
               {1000, "1,000", "@X0D"},
               {3999, "3,999", "@X0D"},
               {4000, "4,000", "@X0C"}};
  for (const auto& c : cases) {
    std::string row;
    format_right_cell(row, context->style, {"A", "0", c.text, c.count}, true, {4, 5});
    EXPECT_EQ(row.substr(row.size() - 5 - 4, 4), c.colour) << c.count;
  }
}

struct ColumnCase {
  std::string name;
  TableWidths widths;
  std::string left_today;
  std::string left_total;
  std::string right_total;
  std::string row;
};

// Whole rows in ASCII: the today counts end in columns 29 and 68 whatever
// wT is; a long name or a wide total pushes the rest to the right.
TEST_F(TableLayoutTest, RowColumns) {
  use_format("ASCII", true);
  const ColumnCase cases[] = {
      {"Cooking",
       {4, 5},
       "7",
       "3,999",
       "45",
       " Cooking................    7  3,999    Ham Radio..............    0     45"},
      // wT = 6: two fewer dots.
      {"Cooking",
       {6, 5},
       "12,345",
       "3,999",
       "45",
       " Cooking.............. 12,345  3,999    Ham Radio............      0     45"},
      // wTot = 6: the left total and its spaces still fill 9 columns.
      {"Cooking",
       {4, 6},
       "7",
       "12,000",
       "45",
       " Cooking................    7  12,000   Ham Radio..............    0      45"},
      // wTot = 9: the left total gets one trailing space and the right cell
      // moves one column to the right.
      {"Cooking",
       {4, 9},
       "7",
       "1,000,000",
       "45",
       " Cooking................    7  1,000,000 Ham Radio..............    0         45"},
      // A 24-character name gets no dots and widens its cell by one column.
      {"ABCDEFGHIJKLMNOPQRSTUVWX",
       {4, 5},
       "7",
       "3,999",
       "45",
       " ABCDEFGHIJKLMNOPQRSTUVWX    7  3,999    Ham Radio..............    0     45"},
      // 23 characters with wT = 4 fill the name columns exactly.
      {"ABCDEFGHIJKLMNOPQRSTUVW",
       {4, 5},
       "7",
       "3,999",
       "45",
       " ABCDEFGHIJKLMNOPQRSTUVW    7  3,999    Ham Radio..............    0     45"},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.row);
    std::string row = " ";
    format_left_cell(row, context->style, {c.name, c.left_today, c.left_total, 1}, true, c.widths);
    format_right_cell(row, context->style, {"Ham Radio", "0", c.right_total, 1}, true, c.widths);
    EXPECT_EQ(row, c.row);
  }
  std::string row = " ";
  format_left_cell(row, context->style, {"Cooking", "7", "3,999", 1}, true, {4, 5});
  format_right_cell(row, context->style, {"Ham Radio", "0", "45", 1}, true, {4, 5});
  EXPECT_EQ(row.substr(25, 4), "   7");  // columns 26 to 29
  EXPECT_EQ(row.substr(64, 4), "   0");  // columns 65 to 68
  EXPECT_EQ(row.substr(70), "   45");    // columns 71 to 75
}

TEST(TableLayout, HeadingAndTotalsTexts) {
  const RunClock clock{"12-21-95", "Thursday", "07:45p"};
  EXPECT_EQ(status_heading_text("MetroNet", "Export", clock),
            "MetroNet Network Mail Export Status: Thursday, 12-21-95, 07:45p");
  EXPECT_EQ(month_totals_text("12-01-95", "12-21-95", "1501", "150,098,499"),
            "Total Messages 12-01-95 through 12-21-95 in 1501 conferences: 150,098,499");
}

TEST_F(TableLayoutTest, TodayTotalsAreCentredInTheRuleWidth) {
  context->style.double_rule.resize(76);
  // "Total Messages Imported 12-21-95 in 3 conferences: 25": 53 characters.
  EXPECT_EQ(centre_today_totals(context->style, "Import", "12-21-95", "3", "25"), 11);
  // One character more makes no difference in the indent, two do.
  EXPECT_EQ(centre_today_totals(context->style, "Import", "12-21-95", "3", "125"), 11);
  EXPECT_EQ(centre_today_totals(context->style, "Export", "12-21-95", "12", "1,234"), 9);
  context->style.double_rule.resize(79);
  EXPECT_EQ(centre_today_totals(context->style, "Import", "12-21-95", "3", "25"), 13);
}

TEST_F(TableLayoutTest, LinesAroundTheTable) {
  const RunClock clock{"12-21-95", "Thursday", "07:45p"};
  EXPECT_EQ(written([&](TextWriter& out) {
              write_status_heading_line(out, context->style, 6, "MetroNet", "Import", clock);
              write_today_totals_line(out, context->style, 11, "Import", "12-21-95", "3", "25");
              write_month_totals_line(out, context->style, 5, "12-01-95", "12-21-95", "5",
                                      "10,243");
              write_coloured_line(out, "@X0D", kHeading5);
            }),
            "      @X0FMetroNet Network Mail Import Status: @X0BThursday, @X0E12-21-95@X0F, "
            "@X0B07:45p\r\n"
            "           @X0DTotal Messages Imported @X0F12-21-95@X0D in @X0C3@X0D conferences: "
            "@X0E25\r\n"
            "     @X0FTotal Messages @X0E12-01-95@X0F through @X0E12-21-95@X0F in @X0B5@X0F "
            "conferences: @X0C10,243\r\n"
            "@X0D" +
                kHeading5 + "\r\n");
}

}  // namespace
