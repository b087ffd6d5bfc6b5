// One file as the viewer shows it: its bytes read into the cell grid by the
// reader of its display format, its heading for a title, and, for a
// monthly totals file, the months it records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumivard/ansi_reader.h"
#include "lumivard/cell_grid.h"
#include "lumivard/format_detect.h"
#include "lumivard/totals_reader.h"

struct Bulletin {
  std::string name;  // as the command line gave it
  BulletinFormat format = BulletinFormat::kAscii;
  CellGrid grid;
  std::vector<MonthTotals> months;  // empty unless it is a monthly totals file
};

// Reads `bytes` in `format`, or in the format detect_format finds when none
// is given.
Bulletin read_bulletin(std::string name, std::string_view bytes,
                       std::optional<BulletinFormat> format);

// Reads `bytes` into `grid` by the reader of the format's colour codes.
void read_cells(CellGrid& grid, std::string_view bytes, BulletinFormat format);

// A file read block by block: the reader of its colour codes and what the
// codes before the block have set.
struct CodeReader {
  ColourCodes codes = ColourCodes::kNone;
  Rendition rendition;
};
CodeReader code_reader(BulletinFormat format);

// Reads a block into the grid and returns how many of its bytes it read:
// every one when `at_end` (the last block), else all but a code or a line
// end that the next block may complete, which the caller gives again in
// front of the next block. What it holds back is less than kMaxSequence.
[[nodiscard]] size_t read_block(CodeReader& reader, CellGrid& grid, std::string_view bytes,
                                bool at_end);

// What a file's rows say about it, taken row by row as they are read.
struct FileFacts {
  int rows = 0;
  std::string system;   // system_name of the first row
  std::string heading;  // as bulletin_heading finds it
  TotalsRows totals;
};
void note_row(FileFacts& facts, std::string_view text);

// A bulletin or a monthly totals file, as the status program writes them,
// begins with a rule that names the system; any other file is just text.
bool is_bulletin(const FileFacts& facts);

// The bulletin's heading, code page 437 bytes without the blanks around
// it: the first row that begins, after blanks, with a letter or a digit,
// so the rule line with the system name above it is passed over. Empty
// when no row does.
std::string bulletin_heading(const CellGrid& grid);

// The system name in the parentheses of the first row, when that row
// begins, after blanks, with a rule character; empty otherwise.
std::string system_name(const CellGrid& grid);

// The same of one row's text: its heading when it is one (else empty), the
// system name it names as a first row.
std::string_view heading_of_row(std::string_view text);
std::string_view system_name_of_row(std::string_view text);
