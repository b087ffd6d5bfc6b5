/*
 * Checks what a program leaves on the screen when it ends: banner, termination message,
 * abnormal-end report and restored terminal state. Each test draws on a model console, then reads
 * the text and attributes back from its screen cells. The banner is drawn from the cursor's row,
 * so a test places the cursor first, while the two reports are given their row as an argument.
 */
#include "common/run_end.h"

#include <gtest/gtest.h>

#include <string>

#include "common/banner.h"
#include "common/screen.h"
#include "platform/failure.h"
#include "support/model_console.h"

namespace {

// A small banner whose rows are easy to find.
Banner test_banner() {
  Banner banner;
  // Labels count from 1 as screen rows do: index 0 reads "B1".
  for (int r = 0; r < kBannerHeight; ++r)
    banner.rows[static_cast<size_t>(r)] = {{kLightGreen, "B" + std::to_string(r + 1)}};
  return banner;
}

// Trailing blanks are dropped from the text, so colours of blank cells have to be checked through
// screen_cell.
std::string row(const Console& console, int r) {
  return screen_row_text(console.screen, r);
}

TEST(Banner, RowsAfterTheirIndentAndTheCursorOnTheLastRow) {
  Console console = colour_model_console();
  const Banner banner = test_banner();
  go_to(console, 1, 3);
  draw_banner(console, banner, 14);
  for (int r = 1; r <= kBannerHeight; ++r)
    EXPECT_EQ(row(console, 2 + r), std::string(14, ' ') + "B" + std::to_string(r));
  EXPECT_EQ(screen_cell(console.screen, 15, 3).attr, kLightGreen);
  EXPECT_EQ(where_row(console), 3 + kBannerHeight - 1);
  // 14 columns of indent and the two characters of the last label leave the cursor in column 17.
  EXPECT_EQ(where_col(console), 17);
  EXPECT_EQ(box_border('\xDA', 2, '\xC2', 1, '\xBF'), "\xDA\xC4\xC4\xC2\xC4\xBF");
  // A zero junction with a zero second width adds nothing: three line characters stand between the
  // corners.
  EXPECT_EQ(box_border('\xC0', 3, 0, 0, '\xD9'), "\xC0\xC4\xC4\xC4\xD9");
}

TEST(ShowTermination, MessageAndProgramTerminatedAboveTheBanner) {
  Console console = colour_model_console();
  const Banner banner = test_banner();
  const EndLook look{&banner, kLightGreen, "  ", kBlinkingLightRed, true};
  show_termination(console, look, 4, "Could not open temporary log file");
  // The three leading blanks don't come from the look's indent, which is two here and empty in the
  // next test, with the same result.
  EXPECT_EQ(row(console, 4), "   Could not open temporary log file");
  EXPECT_EQ(screen_cell(console.screen, 4, 4).attr, kLightGreen);
  EXPECT_EQ(row(console, 5), "   Program Terminated!");
  // The text ends in column 22, so column 65 shows that the blank rest of the row takes the
  // heading colour too.
  EXPECT_EQ(screen_cell(console.screen, 65, 5).attr, kBlinkingLightRed);
  EXPECT_EQ(row(console, 6), "B1");
  EXPECT_EQ(row(console, 10), "B5");
}

// The message takes the progress row alone: what stood there before, longer
// than the message, is cleared, not left to show after it.
TEST(ShowTermination, TheMessageClearsTheRestOfItsRow) {
  Console console = colour_model_console();
  const Banner banner = test_banner();
  const EndLook look{&banner, kYellow, "", kYellow, false};
  go_to(console, 1, 4);
  console_write(console, "    Working! Please Wait!     Whew!  Import: BLT1");
  show_termination(console, look, 4, "Unable to open NOSUCH/BLT1");
  EXPECT_EQ(row(console, 4), "   Unable to open NOSUCH/BLT1");
  EXPECT_EQ(row(console, 5), "   Program Terminated!");
}

// The report of an abnormal end in a program whose lines are indented and
// whose heading blinks, on the row it is given.
TEST(ShowAbnormalEnd, OnTheGivenRowWithTheIndentAndHeadingColour) {
  const Banner banner = test_banner();
  const EndLook look{&banner, kLightGreen, "  ", kBlinkingLightRed, true};
  for (int code : {kUserBreak, kWriteFault}) {
    SCOPED_TRACE(code);
    Console console = colour_model_console();
    go_to(console, 1, 7);
    console_write(console, "old text on the row below the report");
    // Leaves the cursor away from row 2, so the report can land there only by its row argument.
    go_to(console, 30, 12);
    show_abnormal_end(console, look, 2, code);
    EXPECT_EQ(row(console, 2), "  Abnormal Exit");
    EXPECT_EQ(screen_cell(console.screen, 3, 2).attr, kBlinkingLightRed);
    if (code == kUserBreak) {
      EXPECT_EQ(row(console, 3), "  User Termination");
      EXPECT_EQ(row(console, 4), "B1");
    } else {
      // A fault takes one line more than a user break, which moves the banner from row 4 to row 5.
      EXPECT_EQ(row(console, 3), "  Error: 101");
      EXPECT_EQ(screen_cell(console.screen, 3, 3).attr, kLightRed);
      EXPECT_EQ(row(console, 4), "  Please make note of this error and report it!");
      EXPECT_EQ(screen_cell(console.screen, 3, 4).attr, kYellow);
      EXPECT_EQ(row(console, 5), "B1");
    }
  }
}

TEST(ShowAbnormalEnd, WithoutClearingTheBannerRowKeepsItsRest) {
  const Banner banner = test_banner();
  const EndLook look{&banner, kYellow, "", kYellow, false};
  Console console = colour_model_console();
  go_to(console, 1, 4);
  console_write(console, "1234567890");
  show_abnormal_end(console, look, 1, kUserBreak);
  EXPECT_EQ(row(console, 1), "Abnormal Exit");
  EXPECT_EQ(row(console, 3), "B1");
  // With the report on rows 1 and 2, the banner starts on row 3; "B2" replaces just the first two
  // of the ten characters here.
  EXPECT_EQ(row(console, 4), "B234567890");
}

TEST(RestoreScreen, AttributeCursorLineEndAndTheCode) {
  Console console = colour_model_console();
  console.saved_attribute = 0x1E;
  set_colour(console, kLightRed);
  hide_cursor(console);
  console_write(console, "x");
  EXPECT_EQ(restore_screen(console, kRangeError), kRangeError);
  EXPECT_EQ(console.screen.attribute, 0x1E);
  EXPECT_TRUE(console.cursor_visible);
  // The "x" was written on row 1, so row 2, column 1 proves that a line end was sent.
  EXPECT_EQ(where_row(console), 2);
  EXPECT_EQ(where_col(console), 1);
}

}  // namespace
