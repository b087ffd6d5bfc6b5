/*
 * Draws the clean-up program's banner and its "Working" line on an in-memory colour console and
 * checks characters, colours and the final cursor position. Each test, and each pass of the loop
 * over the two banner positions, starts from a fresh console, so nothing drawn earlier can satisfy
 * a check. Screen columns and rows count from 1 while string offsets count from 0, so an indent of
 * n puts the banner's first column at n + 1.
 */
#include "cleanup/banner.h"

#include <gtest/gtest.h>

#include <string>

#include "common/screen.h"
#include "support/model_console.h"

namespace {

// Five rows of 52 columns, the inner bar in column 31 under the "┬"; the
// cursor at the end of the bottom border.
TEST(CleanupBanner, FiveRowsOf52Columns) {
  for (bool centred : {false, true}) {
    SCOPED_TRACE(centred);
    Console console = colour_model_console();
    const int indent = centred ? kCentredBannerIndent : 0;
    draw_cleanup_banner(console, centred);
    for (int row = 1; row <= 5; ++row) {
      const std::string text = screen_row_text(console.screen, row);
      EXPECT_EQ(text.size(), static_cast<size_t>(indent + 52)) << row;
      EXPECT_EQ(text.substr(0, static_cast<size_t>(indent)), std::string(indent, ' '));
    }
    const Screen& screen = console.screen;
    // In code page 437 these are the tee down, the vertical bar and the tee up: the divider joins
    // both borders.
    EXPECT_EQ(screen_cell(screen, indent + 31, 1).ch, 0xC2);
    EXPECT_EQ(screen_cell(screen, indent + 31, 2).ch, 0xB3);
    EXPECT_EQ(screen_cell(screen, indent + 31, 3).ch, 0xC1);
    EXPECT_EQ(screen_row_text(screen, 2).substr(static_cast<size_t>(indent)),
              "\xB3 Network Mail Status CleanUp \xB3 Norvix Version 3-A \xB3");
    EXPECT_EQ(screen_cell(screen, indent + 3, 2).attr, kYellow);
    EXPECT_EQ(screen_cell(screen, indent + 33, 2).attr, kBrown);
    EXPECT_EQ(screen_cell(screen, indent + 52, 4).attr, kLightGreen);
    EXPECT_EQ(where_row(console), 5);
    EXPECT_EQ(where_col(console), indent + 53);
  }
}

TEST(CleanupBanner, WorkingLineBarInColumn31) {
  Console console = colour_model_console();
  write_cleanup_working_line(console);
  EXPECT_EQ(screen_row_text(console.screen, 1), "    Working! Please Wait!     \xB3");
  EXPECT_EQ(screen_cell(console.screen, 31, 1).attr, kLightGreen);
  EXPECT_EQ(screen_cell(console.screen, 5, 1).attr, kWhite);
}

}  // namespace
