// The model of the PC text screen that all screen output goes through: 80
// columns, as many rows as the terminal has (25 when it is not a terminal), a
// cursor, a text attribute per cell, writes that wrap at column 80 and scroll
// at the bottom. Tests run screen code against a model and read back each
// cell's character and colour. Rows and columns count from 1.
//
// The programs address a PC screen of at least 25 rows. A terminal with
// fewer rows shows a window of them: `rows_above` PC rows lie above its top
// row (at start the window shows the bottom rows, where the cursor is; after
// a clear, the top rows). A line end on its bottom row, or a move to a PC
// row below it, scrolls the terminal so that the window slides down; rows
// leaving the top go to the terminal's scrollback, so nothing the 25-row
// screen would show is lost. On 25 rows and more the window is the whole
// screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

// The columns and rows of the PC's text screen.
constexpr int kPcColumns = 80;
constexpr int kPcRows = 25;

struct Screen {
  int width = kPcColumns;
  int height = 25;                        // rows of the model, as the terminal shows them
  int pc_rows = 25;                       // rows the program addresses: at least kPcRows
  int rows_above = 0;                     // PC rows above the model's top row
  std::vector<ScreenCell> cells;          // row-major, height * width
  int col = 1;                            // cursor
  int row = 1;                            // a row of the model
  unsigned char attribute = 0x07;         // attribute of the next character written
  int first_row = 1;                      // the row the program started on (moves up with scrolls)
  int last_row_written = 0;               // the lowest row written on; 0 until something is written
  std::vector<std::string> scrolled_off;  // rows scrolled off the top, as text
  // For the renderer: scrolls and touched rows since the last frame.
  int pending_scrolls = 0;
  std::vector<bool> touched;
};

void init_screen(Screen& screen, int height, int start_row);

// Writes bytes at the cursor with the current attribute. CR returns to
// column 1, LF moves down a row (scrolling at the bottom), BS moves one
// column left (not past column 1); every other byte is a character. Writing
// in column 80 wraps to the next row.
void screen_write(Screen& screen, std::string_view text);

// How many times writing `text` now would scroll the screen up.
int screen_scrolls(const Screen& screen, std::string_view text);

// Moves to `col` and the PC row `row`, both clamped to the PC screen; below
// the model's bottom row the model scrolls up until that row is its bottom
// row, and above its top row the cursor stays on the top row.
void screen_goto(Screen& screen, int col, int row);
// How many times screen_goto to the PC row `row` would scroll.
int screen_goto_scrolls(const Screen& screen, int row);
// The PC row of the cursor.
int screen_pc_row(const Screen& screen);
void screen_clear_to_eol(Screen& screen);  // current attribute, cursor stays
// All blank, cursor at 1,1. The rows written so far move to scrolled_off,
// as a terminal keeps them in its scrollback, and output starts on row 1.
void screen_clear(Screen& screen);

const ScreenCell& screen_cell(const Screen& screen, int col, int row);
// The row's characters with trailing blanks removed.
std::string screen_row_text(const Screen& screen, int row);

// What a non-terminal shows at the end: every row that scrolled off, then the
// rows from the first row to the last row written, each with trailing blanks
// removed and ended by "\n".
std::string plain_transcript(const Screen& screen);
