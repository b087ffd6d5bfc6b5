#include "lumivard/chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(Chart, ScaleStepsOfOneTwoOrFive) {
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

// Two bars a month with their figures in <title>, heights to scale, an
// axis tick per step, the months below.
TEST(Chart, SvgBarsTicksAndLabels) {
  std::vector<MonthTotals> months = {{totals(27), totals(4030)},
                                     {totals(3000, "01-01-27"), totals(1, "01-01-27")}};
  months.push_back({totals(5, "02-01-27"), PeriodTotals{}});
  std::string svg;
  append_svg_chart(svg, months);
  EXPECT_EQ(svg.substr(0, 4), "<svg");
  EXPECT_EQ(count(svg, "<rect"), 5u + 2u);  // five bars, two legend squares
  EXPECT_NE(svg.find("<title>Import 12-01-26 through 12-31-26: 4,030 messages in 3 "
                     "conferences</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>Import 01-01-27 through 12-31-26: 1 message in 3 conferences"),
            std::string::npos);
  // 4,030 of a 6,000 top on a 180-pixel axis.
  EXPECT_NE(svg.find("height=\"120\" fill=\"#55ffff\"><title>Import 12-01-26"), std::string::npos);
  for (const char* tick : {">0<", ">2,000<", ">4,000<", ">6,000<"})
    EXPECT_NE(svg.find(tick), std::string::npos) << tick;
  for (const char* label : {">12-26<", ">01-27<", ">02-27<", ">Export<", ">Import<"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;
}

TEST(Chart, TerminalBarsOfBlockCharacters) {
  const std::vector<MonthTotals> months = {{totals(27), totals(4030)},
                                           {PeriodTotals{}, totals(2015, "01-01-27")}};
  CellGrid grid;
  draw_terminal_chart(grid, months);
  ASSERT_EQ(row_count(grid), 6);
  EXPECT_EQ(row_text(grid, 0), "Messages per month");
  EXPECT_EQ(row_text(grid, 1), "12-26 Export \xDD 27");
  EXPECT_EQ(row_text(grid, 2), "      Import " + std::string(kBarCells, '\xDB') + " 4,030");
  EXPECT_EQ(row_text(grid, 3), "01-27 Export -");
  EXPECT_EQ(row_text(grid, 4), "      Import " + std::string(kBarCells / 2, '\xDB') + " 2,015");
  EXPECT_EQ(row_length(grid, 5), 0);
  EXPECT_EQ(cell_at(grid, 1, 6).attr, 0x0D);   // Export in magenta
  EXPECT_EQ(cell_at(grid, 2, 13).attr, 0x0B);  // the import bar in cyan
  EXPECT_EQ(cell_at(grid, 2, 0).attr, 0x0F);
}

}  // namespace
