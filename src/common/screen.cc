#include "common/screen.h"

#include <algorithm>

namespace {

ScreenCell& cell_at(Screen& screen, int col, int row) {
  return screen.cells[static_cast<size_t>((row - 1) * screen.width + (col - 1))];
}

void touch(Screen& screen, int row) {
  screen.touched[static_cast<size_t>(row - 1)] = true;
}

// Moves every row up by one. The top row leaves the screen: when it belongs
// to the program's output (the program started on row 1, or wrote there) its
// text is kept for the plain transcript; otherwise it was a row the program
// found on the screen, and the program's first row moves up instead.
void scroll_up(Screen& screen) {
  const auto width = static_cast<long>(screen.width);
  if (screen.first_row > 1) {
    --screen.first_row;
  } else {
    screen.scrolled_off.push_back(screen_row_text(screen, 1));
  }
  if (screen.last_row_written > 0)
    --screen.last_row_written;
  std::copy(screen.cells.begin() + width, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - width, screen.cells.end(), ScreenCell{' ', screen.attribute});
  for (size_t r = 0; r + 1 < screen.touched.size(); ++r)
    screen.touched[r] = screen.touched[r + 1];
  screen.touched.back() = true;
  ++screen.pending_scrolls;
}

// The model scrolls up one row: the window slides down over the PC screen,
// or at its bottom the PC screen scrolls.
void slide_down(Screen& screen) {
  scroll_up(screen);
  if (screen.rows_above < screen.pc_rows - screen.height)
    ++screen.rows_above;
}

void line_feed(Screen& screen) {
  if (screen.row < screen.height) {
    ++screen.row;
  } else {
    slide_down(screen);
  }
}

// Whether screen_write writes `c` as a character, rather than moving.
bool is_character(char c) {
  return c != '\r' && c != '\n' && c != '\b';
}

// Moves the cursor's column over `c` as screen_write does: CR to column 1,
// BS one left (not past column 1), a character one right or, from the last
// column, to column 1 of the next row. `line_feed` moves to the next row, for
// LF and for that wrap.
template <typename LineFeed>
void move_over(int& col, char c, int width, LineFeed line_feed) {
  if (c == '\r') {
    col = 1;
  } else if (c == '\n') {
    line_feed();
  } else if (c == '\b') {
    col = std::max(col - 1, 1);
  } else if (col < width) {
    ++col;
  } else {
    col = 1;
    line_feed();
  }
}

// The model row of the PC row `row`, which may lie below the bottom.
int model_row(const Screen& screen, int row) {
  return std::clamp(row, 1, screen.pc_rows) - screen.rows_above;
}

}  // namespace

void init_screen(Screen& screen, int height, int start_row) {
  screen.height = std::max(height, 1);
  screen.pc_rows = std::max(screen.height, kPcRows);
  screen.rows_above = screen.pc_rows - screen.height;
  screen.cells.assign(static_cast<size_t>(screen.height * screen.width), ScreenCell{});
  screen.col = 1;
  screen.row = std::clamp(start_row, 1, screen.height);
  screen.attribute = 0x07;
  screen.first_row = screen.row;
  screen.last_row_written = 0;
  screen.scrolled_off.clear();
  screen.pending_scrolls = 0;
  screen.touched.assign(static_cast<size_t>(screen.height), false);
}

void screen_write(Screen& screen, std::string_view text) {
  for (char c : text) {
    if (is_character(c)) {
      cell_at(screen, screen.col, screen.row) =
          ScreenCell{static_cast<unsigned char>(c), screen.attribute};
      touch(screen, screen.row);
      if (screen.row > screen.last_row_written)
        screen.last_row_written = screen.row;
      if (screen.row < screen.first_row)
        screen.first_row = screen.row;
    }
    move_over(screen.col, c, screen.width, [&] { line_feed(screen); });
  }
}

int screen_scrolls(const Screen& screen, std::string_view text) {
  int col = screen.col;
  int row = screen.row;
  int scrolls = 0;
  for (char c : text) {
    move_over(col, c, screen.width, [&] {
      if (row < screen.height)
        ++row;
      else
        ++scrolls;
    });
  }
  return scrolls;
}

void screen_goto(Screen& screen, int col, int row) {
  screen.col = std::clamp(col, 1, screen.width);
  for (int scrolls = screen_goto_scrolls(screen, row); scrolls > 0; --scrolls)
    slide_down(screen);
  screen.row = std::clamp(model_row(screen, row), 1, screen.height);
}

int screen_goto_scrolls(const Screen& screen, int row) {
  return std::max(model_row(screen, row) - screen.height, 0);
}

int screen_pc_row(const Screen& screen) {
  return screen.row + screen.rows_above;
}

void screen_clear_to_eol(Screen& screen) {
  for (int col = screen.col; col <= screen.width; ++col) {
    cell_at(screen, col, screen.row) = ScreenCell{' ', screen.attribute};
  }
  touch(screen, screen.row);
}

void screen_clear(Screen& screen) {
  // What was written so far stays in the transcript, as the rows a terminal
  // keeps in its scrollback; the program's output starts again at the top.
  for (int row = screen.first_row; row <= screen.last_row_written; ++row) {
    screen.scrolled_off.push_back(screen_row_text(screen, row));
  }
  std::fill(screen.cells.begin(), screen.cells.end(), ScreenCell{' ', screen.attribute});
  std::fill(screen.touched.begin(), screen.touched.end(), true);
  screen.col = 1;
  screen.row = 1;
  screen.rows_above = 0;
  screen.first_row = 1;
  screen.last_row_written = 0;
}

const ScreenCell& screen_cell(const Screen& screen, int col, int row) {
  return screen.cells[static_cast<size_t>((row - 1) * screen.width + (col - 1))];
}

std::string screen_row_text(const Screen& screen, int row) {
  std::string text;
  const ScreenCell* cells = &screen_cell(screen, 1, row);
  int end = screen.width;
  while (end > 0 && cells[end - 1].ch == ' ')
    --end;
  text.reserve(static_cast<size_t>(end));
  for (int col = 0; col < end; ++col)
    text += static_cast<char>(cells[col].ch);
  return text;
}

std::string plain_transcript(const Screen& screen) {
  std::string text;
  for (const std::string& line : screen.scrolled_off) {
    text += line;
    text += '\n';
  }
  for (int row = screen.first_row; row <= screen.last_row_written; ++row) {
    text += screen_row_text(screen, row);
    text += '\n';
  }
  return text;
}
