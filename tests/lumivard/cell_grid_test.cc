#include "lumivard/cell_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> rows_of(const CellGrid& grid) {
  std::vector<std::string> rows;
  for (int row = 0; row < row_count(grid); ++row)
    rows.push_back(row_text(grid, row));
  return rows;
}

CellGrid text_grid(std::string_view bytes) {
  CellGrid grid;
  for (size_t i = 0; i < bytes.size();)
    i = put_text_byte(grid, bytes, i);
  return grid;
}

// Line ends and the bytes that are no line end: every byte but LF and the
// CR of a CR LF is a cell.
TEST(CellGrid, LineEndsAndVisibleBytes) {
  const std::string full(80, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
  } cases[] = {
      {"nothing", "", {}},
      {"CR LF", "ab\r\ncd", {"ab", "cd"}},
      {"LF alone", "ab\ncd", {"ab", "cd"}},
      {"last line end", "ab\r\n", {"ab"}},
      {"empty lines kept", "\r\n\r\nx", {"", "", "x"}},
      {"lone CR shows", "a\rb", {"a\rb"}},
      {"CR CR LF", "a\r\r\n", {"a\r"}},
      {"control bytes show", std::string("\x1b\x1a\x07\0", 4), {std::string("\x1b\x1a\x07\0", 4)}},
      {"81 columns wrap", full + "y", {full, "y"}},
      {"a full row and its line end", full + "\r\ny", {full, "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows_of(text_grid(c.bytes)), c.rows);
  }
}

TEST(CellGrid, GlyphsTakeTheAttributeOfTheirMoment) {
  CellGrid grid;
  grid.attr = 0x0A;
  put_glyph(grid, 'a');
  grid.attr = 0x1E;
  put_glyph(grid, 'b');
  EXPECT_EQ(cell_at(grid, 0, 0), (ScreenCell{'a', 0x0A}));
  EXPECT_EQ(cell_at(grid, 0, 1), (ScreenCell{'b', 0x1E}));
}

// A move keeps the cursor in its row; cells it jumps over stay blank, and
// a move back overwrites without shortening the row.
TEST(CellGrid, MovesStayWithinTheRow) {
  CellGrid grid;
  move_to_column(grid, 500);
  EXPECT_EQ(grid.col, kGridWidth - 1);
  move_to_column(grid, -3);
  EXPECT_EQ(grid.col, 0);
  for (char c : std::string("abc"))
    put_glyph(grid, static_cast<unsigned char>(c));
  move_to_column(grid, 5);
  put_glyph(grid, 'z');
  move_to_column(grid, 0);
  put_glyph(grid, 'A');
  EXPECT_EQ(rows_of(grid), std::vector<std::string>{"Abc  z"});
  EXPECT_EQ(cell_at(grid, 0, 3), ScreenCell{});
}

}  // namespace
