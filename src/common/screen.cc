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

void line_feed(Screen& screen) {
  if (screen.row < screen.height) {
    ++screen.row;
  } else {
    scroll_up(screen);
  }
}

}  // namespace

void init_screen(Screen& screen, int height, int start_row) {
  screen.height = std::max(height, 1);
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
    switch (c) {
      case '\r':
        screen.col = 1;
        break;
      case '\n':
        line_feed(screen);
        break;
      case '\b':
        if (screen.col > 1)
          --screen.col;
        break;
      default:
        cell_at(screen, screen.col, screen.row) =
            ScreenCell{static_cast<unsigned char>(c), screen.attribute};
        touch(screen, screen.row);
        if (screen.row > screen.last_row_written)
          screen.last_row_written = screen.row;
        if (screen.row < screen.first_row)
          screen.first_row = screen.row;
        if (screen.col < screen.width) {
          ++screen.col;
        } else {
          screen.col = 1;
          line_feed(screen);
        }
    }
  }
}

void screen_goto(Screen& screen, int col, int row) {
  screen.col = std::clamp(col, 1, screen.width);
  screen.row = std::clamp(row, 1, screen.height);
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
