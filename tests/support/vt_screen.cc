/*
 * Interprets a byte stream as a terminal would, on a grid of code points with a cursor and a
 * scrollback, all held in one VtScreen. play decodes the bytes and either moves the cursor or
 * hands characters to put, which wraps and scrolls through line_feed. The grid and cursor carry
 * over between play calls, but a sequence split across two calls is not joined. row_utf8 and
 * history_utf8 turn rows back into text.
 */
#include "support/vt_screen.h"

#include <cstdio>

namespace {

// Keeps the column: only CR resets it. On the bottom row the cursor stays and the grid shifts, so
// text keeps its number of rows.
void line_feed(VtScreen& screen) {
  if (screen.row == screen.rows) {
    screen.scrollback.push_back(screen.text.front());
    screen.text.erase(screen.text.begin());
    screen.text.emplace_back(screen.cols, U' ');
  } else {
    ++screen.row;
  }
}

// Wrapping waits for the next character: after column 80 col is 81, so a full row followed by CR
// LF advances one row, not two.
void put(VtScreen& screen, char32_t c) {
  if (screen.col > screen.cols) {
    screen.col = 1;
    line_feed(screen);
  }
  screen.text[screen.row - 1][screen.col - 1] = c;
  ++screen.col;
}

std::string utf8(std::u32string line) {
  while (!line.empty() && line.back() == U' ')
    line.pop_back();
  std::string out;
  for (char32_t c : line) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out += static_cast<char>(0xe0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

}  // namespace

VtScreen::VtScreen(int height)
    : rows(height), text(static_cast<size_t>(height), std::u32string(80, U' ')) {}

void play(VtScreen& screen, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = bytes[i];
    if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e))
        ++j;
      std::string params = bytes.substr(i + 2, j - i - 2);
      char final_byte = j < bytes.size() ? bytes[j] : 0;
      if (final_byte == 'H') {
        // Missing numbers count as 1: "ESC[H" goes to 1,1 and "ESC[5H" to row 5, column 1.
        int r = 1, k = 1;
        if (std::sscanf(params.c_str(), "%d;%d", &r, &k) < 1)
          r = 1;
        screen.row = r;
        screen.col = k;
      } else if (final_byte == 'K') {
        for (int k = screen.col; k <= screen.cols; ++k)
          screen.text[screen.row - 1][k - 1] = U' ';
      }
      i = j + 1;
    } else if (c == '\r') {
      screen.col = 1;
      ++i;
    } else if (c == '\n') {
      line_feed(screen);
      ++i;
    } else if (c < 0x80) {
      put(screen, c);
      ++i;
    } else {
      // The lead byte gives the length and its own bits: e2 94 80 has extra 2, mask 0x0f, and
      // yields 2, 0x94, then 0x2500.
      int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
      char32_t code = c & (0x3f >> extra);
      for (int k = 1; k <= extra && i + k < bytes.size(); ++k)
        code = (code << 6) | (bytes[i + k] & 0x3f);
      put(screen, code);
      i += extra + 1;
    }
  }
}

std::string row_utf8(const VtScreen& screen, int r) {
  return utf8(screen.text[r - 1]);
}

std::vector<std::string> history_utf8(const VtScreen& screen) {
  std::vector<std::string> rows;
  for (const std::u32string& line : screen.scrollback)
    rows.push_back(utf8(line));
  for (const std::u32string& line : screen.text)
    rows.push_back(utf8(line));
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}
