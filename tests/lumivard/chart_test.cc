/*
 * Checks the monthly message chart in its two forms, SVG text and terminal cells, and the scale
 * for its axis. The tests build months as pairs of totals, export first and import second, and
 * search the finished output for bars, labels and colours. SVG bars are measured by reading their
 * width back out of the markup.
 */
#include "lumivard/chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The end date stays the same whatever start is passed, so a January period reads "01-01-27
// through 12-31-26" in the titles expected below.
PeriodTotals totals(int64_t messages, const char* from = "12-01-26") {
  PeriodTotals period;
  period.known = true;
  period.from = from;
  period.through = "12-31-26";
  period.conferences = 3;
  period.messages = messages;
  return period;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after each match starts, so overlapping matches would count
  // too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(Chart, ScaleStepsOfOneTwoOrFive) {
  // In these cases the step is the smallest that reaches the largest value in at most four steps,
  // and the top is the first multiple to do so. For 9, steps of 2 would need five, so the step is
  // 5 and the top 10. Zero still gets a top of 1, which leaves a scale to divide by.
  struct Case {
    int64_t largest;
    int64_t step;
    int64_t top;
  } cases[] = {
      {0, 1, 1},    {1, 1, 1},          {4, 1, 4},
      {5, 2, 6},    {9, 5, 10},         {27, 10, 30},
      {40, 10, 40}, {4030, 2000, 6000}, {1234567, 500000, 1500000},
  };
  for (const Case& c : cases) {
    const ChartScale scale = chart_scale(c.largest);
    EXPECT_EQ(scale.step, c.step) << c.largest;
    EXPECT_EQ(scale.top, c.top) << c.largest;
  }
}

// The width of the bar whose <title> begins with `title`, in the first
// (the wide) chart, or -1.
int bar_width(const std::string& svg, const std::string& title) {
  const size_t at = svg.find("><title>" + title);
  // Searches backwards from the title for the nearest width in front of it. The leading space
  // keeps an attribute such as stroke-width from matching, and the 8 below is the length of this
  // search text.
  const size_t width = svg.rfind(" width=\"", at);
  if (at == std::string::npos || width == std::string::npos)
    return -1;
  return std::stoi(svg.substr(width + 8));
}

// Two bars a month with their figures in <title> and their counts beside
// them, lengths to scale, each month named; a wide and a narrow chart,
// each scaled by its viewBox.
TEST(Chart, SvgBarsCountsAndMonths) {
  std::vector<MonthTotals> months = {{totals(27), totals(4030)},
                                     {totals(3000, "01-01-27"), totals(1, "01-01-27")}};
  // The import side of February has no figures: it adds no bar, and its label is the "-" looked
  // for below.
  months.push_back({totals(5, "02-01-27"), PeriodTotals{}});
  std::string svg;
  append_svg_chart(svg, months);
  EXPECT_EQ(svg.substr(0, 4), "<svg");
  EXPECT_EQ(count(svg, "<svg"), 2u);
  EXPECT_EQ(count(svg,
                  "<svg class=\"chart wide\" xmlns=\"http://www.w3.org/2000/svg\" "
                  "viewBox=\"0 0 680 "),
            1u);
  EXPECT_EQ(count(svg,
                  "<svg class=\"chart narrow\" xmlns=\"http://www.w3.org/2000/svg\" "
                  "viewBox=\"0 0 340 "),
            1u);
  EXPECT_EQ(count(svg, "<rect"), 2 * (5u + 2u));  // five bars, two legend squares
  EXPECT_NE(svg.find("<title>Import 12-01-26 through 12-31-26: 4,030 messages in 3 "
                     "conferences</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>Import 01-01-27 through 12-31-26: 1 message in 3 conferences"),
            std::string::npos);
  // 4,030 and 3,000 of a 6,000 top.
  const int longest = bar_width(svg, "Import 12-01-26");
  const int shorter = bar_width(svg, "Export 01-01-27");
  // Also stops the test if bar_width found nothing and returned -1, which would make the
  // proportions below meaningless.
  ASSERT_GT(longest, 100);
  EXPECT_NEAR(shorter, longest * 3000 / 4030, 1);
  EXPECT_EQ(bar_width(svg, "Export 12-01-26"), longest * 27 / 4030);
  // The angle brackets tie each label to a whole text element, so ">1<" cannot match inside a
  // longer number. Each one appears once in the wide chart and once in the narrow one.
  for (const char* label : {">Dec 2026<", ">Jan 2027<", ">Feb 2027<", ">Export<", ">Import<",
                            ">4,030<", ">27<", ">3,000<", ">1<", ">5<", ">-<"})
    EXPECT_EQ(count(svg, label), 2u) << label;
}

TEST(Chart, TerminalBarsOfBlockCharacters) {
  const std::vector<MonthTotals> months = {{totals(27), totals(4030)},
                                           {PeriodTotals{}, totals(2015, "01-01-27")}};
  CellGrid grid;
  draw_terminal_chart(grid, months);
  // One heading, two rows for each of two months, and an empty row at the end.
  ASSERT_EQ(row_count(grid), 6);
  EXPECT_EQ(row_text(grid, 0), "Messages per month");
  // Next to 4,030, a count of 27 is too small for a full cell and shows as a half block, so it
  // does not vanish.
  EXPECT_EQ(row_text(grid, 1), "12-26 Export \xDD 27");
  EXPECT_EQ(row_text(grid, 2), "      Import " + std::string(kBarCells, '\xDB') + " 4,030");
  // The export side has no dates here, so the month in front comes from the import side.
  EXPECT_EQ(row_text(grid, 3), "01-27 Export -");
  // Terminal bars are measured against the largest count, not a rounded top: 4,030 fills
  // kBarCells, and 2,015 is exactly half of it.
  EXPECT_EQ(row_text(grid, 4), "      Import " + std::string(kBarCells / 2, '\xDB') + " 2,015");
  EXPECT_EQ(row_length(grid, 5), 0);
  EXPECT_EQ(cell_at(grid, 1, 6).attr, 0x0D);   // Export in magenta
  EXPECT_EQ(cell_at(grid, 2, 13).attr, 0x0B);  // the import bar in cyan
  EXPECT_EQ(cell_at(grid, 2, 0).attr, 0x0F);
}

}  // namespace
