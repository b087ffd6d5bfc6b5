// A program's banner: a box of code page 437 line characters, five rows
// high, with the program's title and credit in it. Each program describes
// its banner as rows of coloured pieces; drawing is the same for both.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/console.h"

constexpr int kBannerHeight = 5;

// The colour of a piece that is written in the colour left by the piece
// before it.
constexpr int kColourLeft = -1;

struct BannerPiece {
  int colour = kColourLeft;
  std::string text;  // empty: the piece only sets its colour
};

using BannerRow = std::vector<BannerPiece>;

struct Banner {
  std::array<BannerRow, kBannerHeight> rows;
};

// Code page 437 line characters of the banners.
constexpr char kBoxHorizontal = '\xC4';
constexpr char kBoxVertical = '\xB3';

// A border row: `left`, `left_run` horizontal lines, `middle`,
// `right_run` horizontal lines, `right`. Without a middle (0) the two runs
// are one.
std::string box_border(char left, int left_run, char middle, int right_run, char right);

// Draws the banner at the cursor, which should stand at column 1 of a row;
// every row begins with `indent` spaces, written in the colour set before
// it. Rows 1 to 4 end with a line end; the cursor stays at the end of the
// bottom border, so a line written just before the banner is kBannerHeight
// rows above the cursor afterwards.
void draw_banner(Console& console, const Banner& banner, int indent = 0);
