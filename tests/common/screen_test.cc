#include "common/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Screen make_screen(int height, int start_row = 1) {
  Screen screen;
  init_screen(screen, height, start_row);
  return screen;
}

TEST(ScreenWrite, ControlsMoveTheCursorWithoutWriting) {
  struct Case {
    const char* text;
    const char* row1;
    const char* row2;
    int col, row;
  };
  const Case cases[] = {
      {"AB\rC", "CB", "", 2, 1},  {"A\nB", "A", " B", 3, 2},   // LF keeps the column
      {"AB\bC", "AC", "", 3, 1},                               // BS is not destructive
      {"\b\bA", "A", "", 2, 1},                                // BS stops at column 1
      {"A\r\nB", "A", "B", 2, 2}, {"A\tB", "A\tB", "", 4, 1},  // other control bytes are characters
  };
  for (const Case& c : cases) {
    Screen screen = make_screen(25);
    screen_write(screen, c.text);
    EXPECT_EQ(screen_row_text(screen, 1), c.row1) << c.text;
    EXPECT_EQ(screen_row_text(screen, 2), c.row2) << c.text;
    EXPECT_EQ(screen.col, c.col) << c.text;
    EXPECT_EQ(screen.row, c.row) << c.text;
  }
}

TEST(ScreenWrite, CharactersTakeTheCurrentAttribute) {
  Screen screen = make_screen(25);
  screen.attribute = 0x1E;
  screen_write(screen, "x");
  screen.attribute = 0x8C;
  screen_write(screen, "\xDB");
  EXPECT_EQ(screen_cell(screen, 1, 1), (ScreenCell{'x', 0x1E}));
  EXPECT_EQ(screen_cell(screen, 2, 1), (ScreenCell{0xDB, 0x8C}));
  EXPECT_EQ(screen_cell(screen, 3, 1), (ScreenCell{' ', 0x07}));
}

TEST(ScreenWrite, ACharacterInColumn80WrapsToTheNextRow) {
  Screen screen = make_screen(25);
  screen_write(screen, std::string(80, 'x'));
  EXPECT_EQ(screen.col, 1);
  EXPECT_EQ(screen.row, 2);
  EXPECT_EQ(screen_row_text(screen, 1), std::string(80, 'x'));
  screen_write(screen, "y");
  EXPECT_EQ(screen_cell(screen, 1, 2).ch, 'y');
  EXPECT_EQ(screen.col, 2);

  // An 80-character line with its line end leaves one empty row, as on the PC.
  Screen full = make_screen(25);
  screen_write(full, std::string(80, 'z') + "\r\nnext");
  EXPECT_EQ(screen_row_text(full, 2), "");
  EXPECT_EQ(screen_row_text(full, 3), "next");
}

TEST(ScreenWrite, WritingAtTheBottomScrollsEveryRowUp) {
  Screen screen = make_screen(3);
  screen_write(screen, "one\r\ntwo\r\nthree");
  EXPECT_EQ(screen.pending_scrolls, 0);
  screen.attribute = 0x1F;
  screen_write(screen, "\r\nfour");
  EXPECT_EQ(screen_row_text(screen, 1), "two");
  EXPECT_EQ(screen_row_text(screen, 2), "three");
  EXPECT_EQ(screen_row_text(screen, 3), "four");
  ASSERT_EQ(screen.scrolled_off.size(), 1u);
  EXPECT_EQ(screen.scrolled_off[0], "one");
  EXPECT_EQ(screen.pending_scrolls, 1);
  // The new bottom row is blank in the attribute in force when it came in.
  EXPECT_EQ(screen_cell(screen, 80, 3), (ScreenCell{' ', 0x1F}));
  // Rows keep their attributes as they move up.
  EXPECT_EQ(screen_cell(screen, 1, 2).attr, 0x07);
  EXPECT_EQ(screen.row, 3);
  EXPECT_EQ(plain_transcript(screen), "one\ntwo\nthree\nfour\n");
}

TEST(ScreenWrite, WrappingOnTheBottomRowScrolls) {
  Screen screen = make_screen(2);
  screen_goto(screen, 80, kPcRows);  // the bottom row
  screen_write(screen, "z");
  EXPECT_EQ(screen.pending_scrolls, 1);
  EXPECT_EQ(screen_cell(screen, 80, 1).ch, 'z');
  EXPECT_EQ(screen.col, 1);
  EXPECT_EQ(screen.row, 2);
}

TEST(ScreenWrite, ScrollsMoveTheTouchedMarksWithTheRows) {
  Screen screen = make_screen(4, 3);
  for (size_t r = 0; r < 4; ++r)
    EXPECT_FALSE(screen.touched[r]);
  screen_write(screen, "a\r\nb\r\n");  // rows 3 and 4 written, then a scroll
  EXPECT_EQ(screen.pending_scrolls, 1);
  EXPECT_FALSE(screen.touched[0]);
  EXPECT_TRUE(screen.touched[1]);  // "a", now on row 2
  EXPECT_TRUE(screen.touched[2]);  // "b", now on row 3
  EXPECT_TRUE(screen.touched[3]);  // the new blank bottom row
}

TEST(ScreenWrite, StartingLowerTheFirstRowMovesUpInsteadOfScrollingOff) {
  // The rows above the start row hold what was on the terminal before: they
  // are not the program's output and never reach the transcript.
  Screen screen = make_screen(5, 4);
  screen_write(screen, "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(screen.first_row, 2);
  EXPECT_TRUE(screen.scrolled_off.empty());
  EXPECT_EQ(plain_transcript(screen), "a\nb\nc\nd\n");
}

TEST(ScreenGoto, ClampsToTheScreen) {
  struct Case {
    int col, row, want_col, want_row;
  };
  const Case cases[] = {{0, 0, 1, 1}, {-5, 3, 1, 3}, {200, 99, 80, 25}, {80, 25, 80, 25}};
  for (const Case& c : cases) {
    Screen screen = make_screen(25);
    screen_goto(screen, c.col, c.row);
    EXPECT_EQ(screen.col, c.want_col);
    EXPECT_EQ(screen.row, c.want_row);
  }
}

// A screen of fewer than 25 rows is a window on the PC's 25 rows: at start
// on the bottom ones, after a clear on the top ones; a move below it slides
// it down, and the rows that leave its top are scrolls (for the terminal's
// scrollback and the transcript).
TEST(ScreenGoto, ASmallScreenIsAWindowOnThePcRows) {
  Screen screen = make_screen(10, 10);
  EXPECT_EQ(screen_pc_row(screen), 25);
  screen_goto(screen, 1, 20);
  EXPECT_EQ(screen.row, 5);
  EXPECT_EQ(screen.pending_scrolls, 0);

  screen_clear(screen);
  EXPECT_EQ(screen_pc_row(screen), 1);
  screen_write(screen, "first");
  screen_goto(screen, 1, 9);
  screen_write(screen, "ninth");
  EXPECT_EQ(screen_goto_scrolls(screen, 13), 3);
  screen_goto(screen, 1, 13);
  screen_write(screen, "thirteenth");
  EXPECT_EQ(screen.pending_scrolls, 3);
  EXPECT_EQ(screen.row, 10);
  EXPECT_EQ(screen_pc_row(screen), 13);
  EXPECT_EQ(screen_row_text(screen, 6), "ninth");
  ASSERT_EQ(screen.scrolled_off.size(), 3u);
  EXPECT_EQ(screen.scrolled_off[0], "first");
  // Rows above the window are no longer on the terminal: the cursor stays
  // on its top row.
  screen_goto(screen, 1, 2);
  EXPECT_EQ(screen.row, 1);
  // The window stops at the PC's bottom row, where line ends scroll the
  // PC screen itself.
  EXPECT_EQ(screen_goto_scrolls(screen, 99), 12);
  screen_goto(screen, 1, 99);
  screen_write(screen, "\r\n");
  EXPECT_EQ(screen_pc_row(screen), 25);
  EXPECT_EQ(screen.rows_above, 15);
}

TEST(ScreenClearToEol, BlanksFromTheCursorInTheCurrentAttribute) {
  Screen screen = make_screen(25);
  screen_write(screen, "abcdef\r\nkeep");
  screen_goto(screen, 3, 1);
  screen.attribute = 0x40;
  screen_clear_to_eol(screen);
  EXPECT_EQ(screen_row_text(screen, 1), "ab");
  EXPECT_EQ(screen_cell(screen, 3, 1), (ScreenCell{' ', 0x40}));
  EXPECT_EQ(screen_cell(screen, 80, 1), (ScreenCell{' ', 0x40}));
  EXPECT_EQ(screen_cell(screen, 2, 1).attr, 0x07);
  EXPECT_EQ(screen.col, 3);
  EXPECT_EQ(screen_row_text(screen, 2), "keep");
}

TEST(PlainTranscript, RowsFromTheFirstToTheLastWrittenWithoutTrailingBlanks) {
  Screen screen = make_screen(25);
  screen_write(screen, "\r\n  a   \r\n\r\nb\r\n\r\n");
  // The empty first row and the empty row between are shown; the rows the
  // cursor only passed after the last text are not.
  EXPECT_EQ(plain_transcript(screen), "\n  a\n\nb\n");

  // Going back up to write keeps the lowest row written.
  screen_goto(screen, 5, 2);
  screen_write(screen, "x");
  EXPECT_EQ(plain_transcript(screen), "\n  a x\n\nb\n");

  Screen empty = make_screen(25);
  EXPECT_EQ(plain_transcript(empty), "");
}

TEST(PlainTranscript, ClearingTheScreenKeepsWhatWasWritten) {
  Screen screen = make_screen(25);
  screen_write(screen, "before\r\n");
  screen_clear(screen);
  EXPECT_EQ(screen.col, 1);
  EXPECT_EQ(screen.row, 1);
  EXPECT_EQ(screen_row_text(screen, 1), "");
  screen_write(screen, "after");
  EXPECT_EQ(plain_transcript(screen), "before\nafter\n");
}

}  // namespace
