// A whole run of build/vantole on a pseudo-terminal: the bytes it sends are
// played on a small VT screen, which must then show the closing line on the
// progress row, the banner below it and the cursor on the row after the
// banner, with the cursor hidden during the run and shown at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

// Just enough of a VT terminal for what the renderer sends: cursor moves,
// erase to end of line, colours (ignored), CR, LF and UTF-8 text.
struct VtScreen {
  int rows = 25;
  int cols = 80;
  std::vector<std::u32string> text;
  int row = 1;
  int col = 1;

  VtScreen() : text(25, std::u32string(80, U' ')) {}

  void line_feed() {
    if (row == rows) {
      text.erase(text.begin());
      text.emplace_back(cols, U' ');
    } else {
      ++row;
    }
  }

  void put(char32_t c) {
    if (col > cols) {
      col = 1;
      line_feed();
    }
    text[row - 1][col - 1] = c;
    ++col;
  }

  void play(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char c = bytes[i];
      if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e))
          ++j;
        std::string params = bytes.substr(i + 2, j - i - 2);
        char final_byte = j < bytes.size() ? bytes[j] : 0;
        if (final_byte == 'H') {
          int r = 1, k = 1;
          if (sscanf(params.c_str(), "%d;%d", &r, &k) < 1)
            r = 1;
          row = r;
          col = k;
        } else if (final_byte == 'K') {
          for (int k = col; k <= cols; ++k)
            text[row - 1][k - 1] = U' ';
        }
        i = j + 1;
      } else if (c == '\r') {
        col = 1;
        ++i;
      } else if (c == '\n') {
        line_feed();
        ++i;
      } else if (c < 0x80) {
        put(c);
        ++i;
      } else {
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
        char32_t code = c & (0x3f >> extra);
        for (int k = 1; k <= extra && i + k < bytes.size(); ++k) {
          code = (code << 6) | (bytes[i + k] & 0x3f);
        }
        put(code);
        i += extra + 1;
      }
    }
  }

  std::string row_utf8(int r) const {
    std::u32string line = text[r - 1];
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
};

TEST(StatusTerminal, ShowsTheClosingLineOnTheProgressRowAboveTheBanner) {
  Board board = make_board();
  write_bytes(board.dir / "VANTOLE.CFG",
              dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2", "BLT3",
                         "PCB", "BRIGHT"}));
  write_bytes(board.dir / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  // An 80 x 25 terminal whose cursor is on row 5.
  TerminalOptions options;
  options.run.faketime = "2026-12-22 21:30:00";
  options.run.env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
  options.answer_row = 5;
  const ProgramRun run = run_on_terminal("./vantole", {"VANTOLE.CFG"}, board.dir, options);
  remove_board(board);
  const std::string& output = run.output;

  EXPECT_EQ(run.exit_code, 0);
  size_t hidden = output.find("\x1b[?25l");
  size_t working = output.find("Working!");
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_LT(hidden, working);
  EXPECT_NE(output.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[?25h"), output.rfind("All finished"));
  EXPECT_NE(output.rfind("\x1b[0m"), std::string::npos);

  VtScreen screen;
  screen.play(output);
  // Row 5 was the cursor's row at start and stays empty; row 6 is the
  // progress row; the banner fills rows 7 to 11; the prompt comes on row 12.
  EXPECT_EQ(screen.row_utf8(5), "");
  EXPECT_EQ(screen.row_utf8(6), "   All finished with BLT1, BLT2 and BLT3");
  EXPECT_EQ(screen.row_utf8(7), "┌───────────────────────┬──────────────────────┐");
  EXPECT_EQ(screen.row_utf8(8), "│  Network Mail Status  │  Norvix Version 3-B  │");
  EXPECT_EQ(screen.row_utf8(11), "└──────────────────────────────────────────────┘");
  EXPECT_EQ(screen.row, 12);
  EXPECT_EQ(screen.col, 1);
}

}  // namespace
