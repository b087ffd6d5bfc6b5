/*
 * Checks how ANSI escape sequences in a bulletin's bytes become coloured character cells. Two
 * table-driven tests take the halves apart: one turns parameter strings into attribute bytes with
 * no grid, the other feeds bytes to a fresh grid and compares its rows as text. The last test
 * joins them, reading the attributes back from the cells.
 */
#include "lumivard/ansi_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The renditions the bulletin writers use, and the rest of the PC set.
TEST(AnsiReader, RenditionsGiveThePcAttribute) {
  struct Case {
    // After 38 or 48, the colour's own numbers are used up with it: in "38;5;196;32" 32 still sets
    // green, while the last 5 of "38;2;255;255;5" is a colour component, not blink.
    const char* parameters;
    // Low three bits foreground, 0x08 bright, next three background, 0x80 blink. Red and blue swap
    // bits against the ANSI numbers: "44;33;1" is 0x10 + 0x06 + 0x08 = 0x1E.
    unsigned char attr;
  } cases[] = {
      {"", 0x07},
      {"0", 0x07},
      {"0;1;1", 0x0F},
      {"0;37;2", 0x07},
      {"0;32;1", 0x0A},
      {"0;32;2", 0x02},
      {"0;33;1", 0x0E},
      {"0;33;2", 0x06},
      {"0;34;1", 0x09},
      {"0;34;2", 0x01},
      {"0;35;1", 0x0D},
      {"0;36;2", 0x03},
      {"0;31;1", 0x0C},
      {"1;22", 0x07},
      {"5", 0x87},
      {"5;25", 0x07},
      {"44;33;1", 0x1E},
      {"7", 0x70},
      {"7;27", 0x07},
      {"92", 0x0A},
      {"31;39", 0x07},
      {"41;49", 0x07},
      {"1;30", 0x08},
      {"99999999999;31", 0x04},
      {"8;38;58", 0x07},
      {"38;5;196;32", 0x02},
      {"48;2;1;2;3;5", 0x87},
      {"38;2;255;255;5", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    Rendition rendition;
    apply_rendition(rendition, c.parameters);
    EXPECT_EQ(attribute_of(rendition), c.attr);
  }
}

// What shows of escapes that are not renditions: moves within the row move,
// every other sequence is skipped whole, and an ESC that starts no
// complete sequence shows with the bytes after it.
TEST(AnsiReader, OtherSequencesAreSkippedAndBrokenOnesShow) {
  struct Case {
    const char* name;
    // A literal is split where b follows \x1b, since the hex escape would take the b as another
    // digit.
    std::string bytes;
    // Columns count from 1 in "to column": 5 puts x at index 4, after two blanks.
    std::vector<std::string> rows;
  } cases[] = {
      {"clear screen", "a\x1b[2Jb", {"ab"}},
      {"cursor position", "a\x1b[10;5Hb", {"ab"}},
      {"cursor up", "a\r\n\x1b[5Ab", {"a", "b"}},
      {"private mode", "\x1b[?25la", {"a"}},
      {"erase line", "ab\x1b[Kc", {"abc"}},
      {"intermediate byte", "\x1b[1 qa", {"a"}},
      {"forward", "a\x1b[3Cb", {"a   b"}},
      {"forward without count", "a\x1b[Cb", {"a b"}},
      {"back", "abc\x1b[2Dx", {"axc"}},
      {"back past the margin", "ab\x1b[9Dx", {"xb"}},
      {"to column", "ab\x1b[5Gx", {"ab  x"}},
      {"ESC alone",
       "a\x1b"
       "b",
       {"a\x1b"
        "b"}},
      {"ESC at the end", "a\x1b", {"a\x1b"}},
      {"ESC [ at the end", "a\x1b[", {"a\x1b["}},
      {"unterminated", "a\x1b[31", {"a\x1b[31"}},
      {"control byte inside", "\x1b[3\x01m", {"\x1b[3\x01m"}},
      {"line end inside", "\x1b[3\r\nm", {"\x1b[3", "m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellGrid grid;
    read_ansi_escapes(grid, c.bytes);
    std::vector<std::string> rows;
    for (int row = 0; row < row_count(grid); ++row)
      rows.push_back(row_text(grid, row));
    EXPECT_EQ(rows, c.rows);
  }
}

// The private "?1" and the intermediate space keep those sequences from being renditions, so c and
// d keep b's 0x0A; the empty parameter after "0;" counts as 0.
TEST(AnsiReader, RenditionsColourTheCellsAfterThem) {
  CellGrid grid;
  read_ansi_escapes(grid, "a\x1b[0;32;1mb\x1b[?1mc\x1b[1 md\x1b[0;mz");
  ASSERT_EQ(row_length(grid, 0), 5);
  const unsigned char expected[] = {0x07, 0x0A, 0x0A, 0x0A, 0x07};
  for (int col = 0; col < 5; ++col)
    EXPECT_EQ(cell_at(grid, 0, col).attr, expected[col]) << col;
}

}  // namespace
