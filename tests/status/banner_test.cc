#include "status/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Segment {
  std::string text;  // code page 437 bytes
  int colour;
};

std::string repeat(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}

// The banner as it should stand on the screen, row by row. The credit text
// is ours; its row is checked for its frame and its width only.
const std::vector<std::vector<Segment>>& expected_banner() {
  static const std::vector<std::vector<Segment>> rows = {
      {{"\xDA" + repeat('\xC4', 23) + "\xC2" + repeat('\xC4', 22) + "\xBF", 10}},
      {{"\xB3 ", 10},
       {" Network Mail Status", 14},
       {"  \xB3  ", 10},
       {"Norvix Version 3-B", 6},
       {"  \xB3", 10}},
      {{"\xC3" + repeat('\xC4', 23) + "\xC1" + repeat('\xC4', 22) + "\xB4", 10}},
      {{"\xB3  ", 10}},
      {{"\xC0" + repeat('\xC4', 46) + "\xD9", 10}},
  };
  return rows;
}

Console open_console_at(int start_row, bool colour) {
  TerminalInfo host;
  host.is_terminal = colour;
  host.colour = colour;
  Console console;
  open_model_console(console, 25, start_row, host);
  detect_display(console);
  return console;
}

void expect_segments(const Console& console, int row, const std::vector<Segment>& segments,
                     bool colour) {
  int col = 1;
  for (const Segment& segment : segments) {
    for (char c : segment.text) {
      const ScreenCell& cell = screen_cell(console.screen, col, row);
      EXPECT_EQ(cell.ch, static_cast<unsigned char>(c)) << "row " << row << " column " << col;
      EXPECT_EQ(cell.attr, colour ? segment.colour : 0x07) << "row " << row << " column " << col;
      ++col;
    }
  }
}

TEST(DrawBanner, FiveRowsOf48ColumnsInTheirColours) {
  Console console = open_console_at(3, true);
  draw_status_banner(console);
  const auto& rows = expected_banner();
  for (int i = 0; i < 5; ++i) {
    expect_segments(console, 3 + i, rows[static_cast<size_t>(i)], true);
    EXPECT_EQ(screen_row_text(console.screen, 3 + i).size(), 48u) << "row " << 3 + i;
  }
  // The credit area: 3 blanks, 36 characters of text, 3 blanks, then the
  // frame's "  │" in light green, which ends in column 48.
  const int credit_row = 6;
  for (int col : {4, 5, 6, 43, 44, 45, 46, 47}) {
    EXPECT_EQ(screen_cell(console.screen, col, credit_row).ch, ' ') << "column " << col;
  }
  for (int col = 7; col <= 42; ++col) {
    unsigned char ch = screen_cell(console.screen, col, credit_row).ch;
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "column " << col;
  }
  EXPECT_NE(screen_cell(console.screen, 7, credit_row).ch, ' ');
  EXPECT_NE(screen_cell(console.screen, 42, credit_row).ch, ' ');
  EXPECT_EQ(screen_cell(console.screen, 48, credit_row), (ScreenCell{0xB3, 10}));
  EXPECT_EQ(screen_cell(console.screen, 46, credit_row).attr, 10);

  // The junctions of rows 1 and 3 meet the inner bar of row 2 in column 25.
  for (int row = 3; row <= 5; ++row) {
    EXPECT_NE(screen_cell(console.screen, 25, row).ch, ' ') << "row " << row;
  }
  // The cursor stays at the end of the bottom border, 4 rows down, in white.
  EXPECT_EQ(where_row(console), 7);
  EXPECT_EQ(where_col(console), 49);
  EXPECT_EQ(console.screen.attribute, 15);
  EXPECT_EQ(screen_row_text(console.screen, 2), "");
  EXPECT_EQ(screen_row_text(console.screen, 8), "");
}

TEST(DrawBanner, OnAMonochromeDisplayTheSameTextInTheNormalAttribute) {
  Console colour = open_console_at(1, true);
  draw_status_banner(colour);
  Console mono = open_console_at(1, false);
  draw_status_banner(mono);
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(screen_row_text(mono.screen, row), screen_row_text(colour.screen, row));
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(screen_cell(mono.screen, col, row).attr, 0x07);
  }
  EXPECT_EQ(mono.screen.attribute, 0x07);
}

TEST(WorkingLine, TextInWhiteAndTheBarInColumn25) {
  Console console = open_console_at(1, true);
  write_working_line(console);
  expect_segments(console, 1, {{"  Working! Please Wait! ", 15}, {"\xB3", 10}}, true);
  EXPECT_EQ(screen_row_text(console.screen, 1).size(), 25u);
  EXPECT_EQ(where_row(console), 2);
  EXPECT_EQ(where_col(console), 1);
}

TEST(WorkingLine, StaysFiveRowsAboveTheCursorWhenTheBannerScrollsTheScreen) {
  // Started on the last row: the banner scrolls the screen, and the line
  // written before it is still found 5 rows above the cursor.
  Console console = open_console_at(25, true);
  write_working_line(console);
  draw_status_banner(console);
  EXPECT_EQ(where_row(console), 25);
  const int progress_row = where_row(console) - 5;
  EXPECT_EQ(progress_row, 20);
  expect_segments(console, progress_row, {{"  Working! Please Wait! ", 15}, {"\xB3", 10}}, true);
  const auto& rows = expected_banner();
  for (int i = 0; i < 5; ++i) {
    expect_segments(console, 21 + i, rows[static_cast<size_t>(i)], true);
  }
  // Both bars of the Working line and the banner's inner bar stand in column 25.
  EXPECT_EQ(screen_cell(console.screen, 25, 20).ch, 0xB3);
  EXPECT_EQ(screen_cell(console.screen, 25, 22).ch, 0xB3);
}

// The pass label clears the row from column 28, whatever stood there, and
// leaves the colour yellow for the scanner's counter.
TEST(PassLabel, NamesThePassAndItsBulletinFromColumn35) {
  Console console = open_console_at(1, true);
  const int row = 3;
  go_to(console, 28, row);
  console_write(console, "left over text here");
  show_bulletin_progress(console, row, Direction::kImport, "BLT1");
  expect_segments(console, row, {{std::string(34, ' '), 0x07}, {"Import: ", 15}, {"BLT1", 12}},
                  true);
  EXPECT_EQ(screen_row_text(console.screen, row), std::string(34, ' ') + "Import: BLT1");
  EXPECT_EQ(console.screen.attribute & 0x0F, 14);

  show_bulletin_progress(console, row, Direction::kExport, "BLT2");
  EXPECT_EQ(screen_row_text(console.screen, row), std::string(34, ' ') + "Export: BLT2");
}

}  // namespace
