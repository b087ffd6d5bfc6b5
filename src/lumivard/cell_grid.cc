/*
 * Text runs are cut into rows of 80 cells in one flat buffer, in which the entry of `lengths` for
 * a row tells how much of it is valid. Glyphs and line ends create the cursor's row on demand, and
 * both leave a row by the same step, which also feeds the row sink. After that step a grid with a
 * sink starts again at row 0, so row numbers are not file positions there. The sink misses the
 * last row unless finish_rows is called at the end.
 */
#include "lumivard/cell_grid.h"

#include <algorithm>

namespace {

// The cells of a new row are blanks as far as they show: a row's cells
// past its length may be left over from a row handed on before, and
// put_glyph blanks those it passes over.
void ensure_row(CellGrid& grid, int row) {
  if (row < row_count(grid))
    return;
  // `lengths` alone decides how many rows exist; `cells` may be larger, since next_row clears only
  // `lengths`.
  grid.lengths.resize(static_cast<size_t>(row) + 1, 0);
  if (grid.cells.size() < grid.lengths.size() * kGridWidth)
    grid.cells.resize(grid.lengths.size() * kGridWidth, ScreenCell{});
}

// The cursor to the start of the next row. With a row sink the row it
// leaves is handed on and the grid starts afresh, keeping its buffers.
void next_row(CellGrid& grid) {
  ++grid.row;
  grid.col = 0;
  if (!grid.row_sink)
    return;
  for (int row = 0; row < std::min(grid.row, row_count(grid)); ++row)
    grid.row_sink(row_cells(grid, row));
  grid.lengths.clear();
  grid.row = 0;
}

}  // namespace

void finish_rows(CellGrid& grid) {
  if (!grid.row_sink)
    return;
  for (int row = 0; row < row_count(grid); ++row)
    grid.row_sink(row_cells(grid, row));
  // With both vectors empty and the cursor at the start, a second call hands on nothing.
  grid.cells.clear();
  grid.lengths.clear();
  grid.row = 0;
  grid.col = 0;
}

void put_glyph(CellGrid& grid, unsigned char ch) {
  const char glyph = static_cast<char>(ch);
  put_glyphs(grid, std::string_view(&glyph, 1));
}

void put_glyphs(CellGrid& grid, std::string_view run) {
  while (!run.empty()) {
    // From column 78 a run of five puts two glyphs here, then wraps and puts three in the next
    // row.
    if (grid.col >= kGridWidth)
      next_row(grid);
    ensure_row(grid, grid.row);
    ScreenCell* row = grid.cells.data() + static_cast<size_t>(grid.row) * kGridWidth;
    int& length = grid.lengths[static_cast<size_t>(grid.row)];
    // Only a move to the right leaves a gap: length 3 and column 10 blank cells 3 to 9.
    if (grid.col > length)
      std::fill(row + length, row + grid.col, ScreenCell{});
    const size_t count = std::min(run.size(), static_cast<size_t>(kGridWidth - grid.col));
    for (size_t k = 0; k < count; ++k)
      row[static_cast<size_t>(grid.col) + k] = {static_cast<unsigned char>(run[k]), grid.attr};
    grid.col += static_cast<int>(count);
    // Overwriting after a move to the left must not shorten the row.
    length = std::max(length, grid.col);
    run.remove_prefix(count);
  }
}

size_t put_glyphs_until(CellGrid& grid, std::string_view bytes, size_t from, char code) {
  size_t end = from;
  while (end < bytes.size() && bytes[end] != code && bytes[end] != '\r' && bytes[end] != '\n')
    ++end;
  put_glyphs(grid, bytes.substr(from, end - from));
  return end;
}

void end_line(CellGrid& grid) {
  ensure_row(grid, grid.row);
  next_row(grid);
}

void move_to_column(CellGrid& grid, int col) {
  // The result never reaches 80, so a move after a full row cancels the wrap that was due.
  grid.col = std::clamp(col, 0, kGridWidth - 1);
}

size_t put_text_byte(CellGrid& grid, std::string_view bytes, size_t i) {
  const char byte = bytes[i];
  if (byte == '\n') {
    end_line(grid);
  } else if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
    end_line(grid);
    return i + 2;
  } else {
    put_glyph(grid, static_cast<unsigned char>(byte));
  }
  return i + 1;
}

std::span<const ScreenCell> row_cells(const CellGrid& grid, int row) {
  return {grid.cells.data() + static_cast<size_t>(row) * kGridWidth,
          static_cast<size_t>(row_length(grid, row))};
}

int row_count(const CellGrid& grid) {
  return static_cast<int>(grid.lengths.size());
}

int row_length(const CellGrid& grid, int row) {
  return grid.lengths[static_cast<size_t>(row)];
}

const ScreenCell& cell_at(const CellGrid& grid, int row, int col) {
  return grid.cells[static_cast<size_t>(row * kGridWidth + col)];
}

void assign_row_text(const CellGrid& grid, int row, std::string& text) {
  text.clear();
  for (int col = 0; col < row_length(grid, row); ++col)
    text += static_cast<char>(cell_at(grid, row, col).ch);
}

std::string row_text(const CellGrid& grid, int row) {
  std::string text;
  assign_row_text(grid, row, text);
  return text;
}
