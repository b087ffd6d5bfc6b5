#include "lumivard/cell_grid.h"

#include <algorithm>

namespace {

void ensure_row(CellGrid& grid, int row) {
  if (row < row_count(grid))
    return;
  grid.lengths.resize(static_cast<size_t>(row) + 1, 0);
  grid.cells.resize(grid.lengths.size() * kGridWidth, ScreenCell{});
}

}  // namespace

void put_glyph(CellGrid& grid, unsigned char ch) {
  if (grid.col >= kGridWidth) {
    ++grid.row;
    grid.col = 0;
  }
  ensure_row(grid, grid.row);
  grid.cells[static_cast<size_t>(grid.row * kGridWidth + grid.col)] = {ch, grid.attr};
  ++grid.col;
  int& length = grid.lengths[static_cast<size_t>(grid.row)];
  length = std::max(length, grid.col);
}

void end_line(CellGrid& grid) {
  ensure_row(grid, grid.row);
  ++grid.row;
  grid.col = 0;
}

void move_to_column(CellGrid& grid, int col) {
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
