/*
 * Border rows are built as strings, and a banner goes to the console piece by piece, each colour
 * set before its text.
 */
#include "common/banner.h"

std::string box_border(char left, int left_run, char middle, int right_run, char right) {
  std::string text(1, left);
  text.append(static_cast<size_t>(left_run), kBoxHorizontal);
  // Runs of 3 and 4 give 10 characters with a middle, 9 without.
  if (middle != 0)
    text += middle;
  text.append(static_cast<size_t>(right_run), kBoxHorizontal);
  text += right;
  return text;
}

void draw_banner(Console& console, const Banner& banner, int indent) {
  // A negative indent counts as 0; cast unchecked, it would become a huge length.
  const std::string margin(static_cast<size_t>(indent > 0 ? indent : 0), ' ');
  for (int r = 0; r < kBannerHeight; ++r) {
    if (!margin.empty())
      console_write(console, margin);
    for (const BannerPiece& piece : banner.rows[static_cast<size_t>(r)]) {
      if (piece.colour != kColourLeft)
        set_colour(console, piece.colour);
      if (!piece.text.empty())
        console_write(console, piece.text);
    }
    // A line end after the last row could scroll the screen.
    if (r + 1 < kBannerHeight)
      write_line_end(console);
  }
}
