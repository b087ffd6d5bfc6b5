// Just enough of a VT terminal for what the console's renderer sends:
// cursor moves, erase to end of line, colours (ignored), CR, LF and UTF-8
// text, on a screen of `rows` x 80 whose rows scrolled off at the bottom go
// to a scrollback, as in a terminal window.
#pragma once

#include <string>
#include <vector>

struct VtScreen {
  int rows = 25;
  int cols = 80;
  std::vector<std::u32string> text;        // the visible rows
  std::vector<std::u32string> scrollback;  // rows scrolled off the top, oldest first
  int row = 1;
  int col = 1;

  explicit VtScreen(int height = 25);
};

void play(VtScreen& screen, const std::string& bytes);

// Visible row `r` (1-based) as UTF-8, without trailing blanks.
std::string row_utf8(const VtScreen& screen, int r);

// The scrollback and then the visible rows, as UTF-8 without trailing
// blanks, the blank rows at the end left out.
std::vector<std::string> history_utf8(const VtScreen& screen);
