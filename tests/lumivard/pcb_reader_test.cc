/*
 * Reads bytes with PCB colour codes into a CellGrid and checks the characters and attributes of
 * its cells. The table cases look at the first row through read(), the two-line case at the grid
 * itself. A well-formed code takes no cell and sets the attribute of the cells after it; a
 * malformed one stays as text.
 */
#include "lumivard/pcb_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
  std::string text;                  // the first row
  std::vector<unsigned char> attrs;  // of its cells
};

// Text and attributes stay empty when the bytes give no row, as row 0 is read only after the count
// is checked.
Shown read(std::string_view bytes) {
  CellGrid grid;
  read_pcb_codes(grid, bytes);
  Shown shown;
  if (row_count(grid) > 0) {
    shown.text = row_text(grid, 0);
    for (int col = 0; col < row_length(grid, 0); ++col)
      shown.attrs.push_back(cell_at(grid, 0, col).attr);
  }
  return shown;
}

TEST(PcbReader, CodesSetTheAttributeAndBadOnesShowAsText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    std::vector<unsigned char> attrs;
  } cases[] = {
      {"no code", "ab", "ab", {0x07, 0x07}},
      {"foreground", "@X0Fa@X0Ab", "ab", {0x0F, 0x0A}},
      {"background", "@X1Ea", "a", {0x1E}},
      {"lower-case hex", "@X1ea", "a", {0x1E}},
      {"blink from the background digit", "@X8Ca", "a", {0x8C}},
      {"bad background digit", "@XG1a", "@XG1a", {7, 7, 7, 7, 7}},
      {"bad foreground digit", "@X0Za", "@X0Za", {7, 7, 7, 7, 7}},
      {"cut short", "a@X0", "a@X0", {7, 7, 7, 7}},
      {"lower-case x is text", "@x0Fa", "@x0Fa", {7, 7, 7, 7, 7}},
      {"@ before a code", "@@X0Aa", "@a", {0x07, 0x0A}},
      {"codes in a row", "@X01@X0Ea", "a", {0x0E}},
      {"ESC is text here", "@X0A\x1b[0ma", "\x1b[0ma", {0x0A, 0x0A, 0x0A, 0x0A, 0x0A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown shown = read(c.bytes);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.attrs, c.attrs);
  }
}

// The attribute stays across line ends, as the writers rely on it.
TEST(PcbReader, AttributeCarriesIntoTheNextLine) {
  CellGrid grid;
  read_pcb_codes(grid, "@X0Aa\r\nb");
  ASSERT_EQ(row_count(grid), 2);
  EXPECT_EQ(cell_at(grid, 1, 0), (ScreenCell{'b', 0x0A}));
}

// The first digit is the high nibble, the second the low one, in either case. A bad digit gives
// -1, which can't be confused with the valid 0xFF.
TEST(PcbReader, AttributeOfCode) {
  EXPECT_EQ(attribute_of_code('0', '7'), 0x07);
  EXPECT_EQ(attribute_of_code('F', 'f'), 0xFF);
  EXPECT_EQ(attribute_of_code('0', 'g'), -1);
  EXPECT_EQ(attribute_of_code(' ', '1'), -1);
}

}  // namespace
