// The caller's screen as a bulletin leaves it: rows of 80 character cells,
// each a code page 437 byte and a PC text attribute (bits 0-3 foreground,
// 4-6 background, 7 blink), and a cursor that the readers move. A glyph
// written past the last column starts the next row, as on the caller's
// terminal; the wrap is deferred to the next glyph, so a full row ended by
// CR LF gives no empty row. The grid only grows downwards: no reading
// moves the cursor up, so what a bulletin shows is every row it wrote.
//
// So a row is done once the cursor leaves it, and a grid with a row sink
// hands each row on at that moment and drops it: it then holds the row
// being written alone, and a bulletin of any size is shown in the memory
// of one row.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

inline constexpr int kGridWidth = 80;
inline constexpr unsigned char kNormalAttr = 0x07;  // light grey on black

struct CellGrid {
  std::vector<ScreenCell> cells;  // kGridWidth per row, row by row
  std::vector<int> lengths;       // per row: the cells up to the last one written
  int row = 0;                    // the cursor, 0-based
  int col = 0;
  unsigned char attr = kNormalAttr;  // what the next glyph is written with
  // When set, takes each row the cursor leaves (its cells up to the last
  // one written), which the grid then drops; finish_rows hands on the rest.
  std::function<void(std::span<const ScreenCell>)> row_sink;
};

// Hands the rows still held to the row sink, the one being written too:
// the end of the bytes.
void finish_rows(CellGrid& grid);

// Writes `ch` at the cursor with the grid's attribute and moves the cursor
// on by one.
void put_glyph(CellGrid& grid, unsigned char ch);

// Writes the glyphs of `run` as put_glyph writes each, row by row at once.
void put_glyphs(CellGrid& grid, std::string_view run);

// Writes the glyphs of `bytes` from `from` on, up to the first `code` byte
// (the start of a reader's colour code), CR or LF, or to the end; returns
// where it stopped: the readers' common case, a run of plain glyphs.
size_t put_glyphs_until(CellGrid& grid, std::string_view bytes, size_t from, char code);

// The cursor to the first column of the next row; the row it leaves is
// kept, even when empty.
void end_line(CellGrid& grid);

// The cursor to column `col` of its row, kept within the row's 80 columns.
void move_to_column(CellGrid& grid, int col);

// Reads the byte at `bytes[i]` as text and returns the index after it: LF
// ends the line, a CR right before an LF belongs to that line end, and
// every other byte, a lone CR and every control byte included, shows as
// its code page 437 glyph. So does a Ctrl-Z (0x1A), which ends a text file
// for DOS programs: whatever follows it shows as well, as every byte
// does.
size_t put_text_byte(CellGrid& grid, std::string_view bytes, size_t i);

// Whether the byte at `bytes[i]` must wait for the bytes after it before it
// is read: a CR that is the last of the bytes so far, which an LF may
// follow.
inline bool text_byte_waits(std::string_view bytes, size_t i) {
  return bytes[i] == '\r' && i + 1 == bytes.size();
}

// The cells of a row up to the last one written.
std::span<const ScreenCell> row_cells(const CellGrid& grid, int row);

int row_count(const CellGrid& grid);
int row_length(const CellGrid& grid, int row);
const ScreenCell& cell_at(const CellGrid& grid, int row, int col);

// The code page 437 bytes of a row's cells, colours left out: into `text`,
// whose buffer a loop over the rows reuses, or as a new string.
void assign_row_text(const CellGrid& grid, int row, std::string& text);
std::string row_text(const CellGrid& grid, int row);
