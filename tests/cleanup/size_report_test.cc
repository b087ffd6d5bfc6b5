#include "cleanup/size_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/screen.h"
#include "support/model_console.h"

namespace {

constexpr unsigned char kWhite = 0x0F;
constexpr unsigned char kYellow = 0x0E;
constexpr unsigned char kLightCyan = 0x0B;
constexpr unsigned char kLightMagenta = 0x0D;

// The report on a colour model console whose banner's bottom row is row 1;
// the report's rows from row 2 on.
std::vector<std::string> report(const SizeChange& change, Console& console) {
  console = colour_model_console();
  report_size_change(console, 1, change);
  std::vector<std::string> rows;
  for (int row = 2; row <= console.screen.last_row_written; ++row)
    rows.push_back(screen_row_text(console.screen, row));
  return rows;
}

const std::string kRule3 = std::string(14, ' ') + "\xCD\xCD\xCD";

// 812 and 95 bytes, 21 and 3 lines: every figure ends in column 17.
TEST(SizeReport, BytesAndLinesBeforeAndAfter) {
  Console console;
  EXPECT_EQ(report({"812", "95", 21, 3}, console),
            (std::vector<std::string>{"  Start Size: 812", "    End Size:  95", kRule3,
                                      std::string(14, ' ') + "717 bytes smaller", "",
                                      "  Start Size:  21", "    End Size:   3", kRule3,
                                      std::string(15, ' ') + "18 lines shorter"}));
  const Screen& screen = console.screen;
  EXPECT_EQ(screen_cell(screen, 3, 2).attr, kWhite);
  EXPECT_EQ(screen_cell(screen, 15, 2).attr, kYellow);
  EXPECT_EQ(screen_cell(screen, 15, 4).attr, kWhite);  // the rule
  EXPECT_EQ(screen_cell(screen, 15, 5).attr, kLightCyan);
  EXPECT_EQ(screen_cell(screen, 19, 5).attr, 0x0A);  // the words, light green
}

TEST(SizeReport, NoChangeIsOneLine) {
  Console console;
  EXPECT_EQ(report({"812", "812", 21, 21}, console),
            (std::vector<std::string>{"  No change in LOG file"}));
  EXPECT_EQ(screen_cell(console.screen, 3, 2).attr, kLightMagenta);
}

// The direction word follows the sign, never the number; the singular
// words come only with 0.
TEST(SizeReport, WordsOfTheChange) {
  Console console;
  std::vector<std::string> rows = report({"812", "811", 21, 21}, console);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[3], std::string(16, ' ') + "1 bytes smaller");
  EXPECT_EQ(rows[8], std::string(16, ' ') + "0 line change");
  rows = report({"95", "1200", 3, 21}, console);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "  Start Size: 95");  // the start size is never padded
  EXPECT_EQ(rows[1], "    End Size: 1200");
  EXPECT_EQ(rows[2], std::string(14, ' ') + "\xCD\xCD\xCD\xCD");
  EXPECT_EQ(rows[3], std::string(14, ' ') + "1105 bytes larger");
  EXPECT_EQ(rows[5], "  Start Size:    3");
  EXPECT_EQ(rows[6], "    End Size:   21");
  EXPECT_EQ(rows[8], std::string(16, ' ') + "18 lines longer");
  rows = report({"500", "500", 4, 3}, console);
  EXPECT_EQ(rows[3], std::string(16, ' ') + "0 byte change");
}

// Sizes of 100,000,000 bytes and more keep every digit.
TEST(SizeReport, LargeSizesKeepEveryDigit) {
  Console console;
  const std::vector<std::string> rows =
      report({"123456789012", "23456789012", 9000000, 12}, console);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "  Start Size: 123456789012");
  EXPECT_EQ(rows[1], "    End Size:  23456789012");
  EXPECT_EQ(rows[3], std::string(14, ' ') + "100000000000 bytes smaller");
  EXPECT_EQ(rows[5], "  Start Size:      9000000");
  EXPECT_EQ(rows[6], "    End Size:           12");
}

}  // namespace
