// Reads a bulletin with ANSI escapes (the ANSI and ANSI2 formats) into the
// cell grid, as a PC terminal with the ANSI driver shows it.
//
// A control sequence is ESC "[", parameter bytes (0x30-0x3F), intermediate
// bytes (0x20-0x2F) and a final byte (0x40-0x7E). Of these:
// - "m" (select graphic rendition) sets the attribute, below;
// - "C", "D" and "G" (cursor forward, back, to a column) move the cursor
//   within its row;
// - every other one is read and skipped: it neither shows nor moves
//   anything, so no cursor move, erase or mode change of a bulletin
//   reaches the sysop's terminal.
// An ESC that does not start a complete sequence (any other byte after it,
// a byte outside those ranges before the final one, the end of the bytes,
// no final byte within kMaxSequence bytes) is no code: the ESC shows as its
// glyph, and the bytes after it are read as text again. The bound keeps
// what a reader of blocks holds back small; real sequences are a few bytes.
//
// Renditions: 0 (and none) the normal attribute, grey on black; 1 bright
// (the foreground's intensity bit); 2 and 22 normal intensity, which is
// how the bulletin writers ask for the dark colours; 5 and 6 blink, 25
// none; 7 reverse, 27 none; 30-37 the foreground colour, 39 the default;
// 40-47 the background, 49 the default; 90-97 a bright foreground; 38
// and 48 with the values of their colour ("5;n", "2;r;g;b") are passed
// over, as the PC has no such colours.
// Others are ignored.
#pragma once

#include <string_view>

#include "lumivard/cell_grid.h"

// The graphic rendition the escapes have set so far.
struct Rendition {
  int foreground = 7;  // PC colour 0-7
  int background = 0;
  bool bright = false;
  bool blink = false;
  bool reverse = false;
};

// The PC attribute the rendition shows with.
unsigned char attribute_of(const Rendition& rendition);

// Applies the parameters of one "m" sequence ("0;33;1", "" for none).
void apply_rendition(Rendition& rendition, std::string_view parameters);

inline constexpr size_t kMaxSequence = 1024;

// Reads the bytes into the grid with `rendition` as the escapes before them
// left it, and returns how many it read: all of them when `at_end`, else
// up to a sequence or a line end that the bytes after them may complete.
size_t read_ansi_block(CellGrid& grid, Rendition& rendition, std::string_view bytes, bool at_end);

// Reads all the bytes, from the normal rendition.
void read_ansi_escapes(CellGrid& grid, std::string_view bytes);
