// One file as the viewer shows it: its bytes read into the cell grid by the
// reader of its display format, its heading for a title, and, for a
// monthly totals file, the months it records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The bulletin's heading, code page 437 bytes without the blanks around
// it: the first row that begins, after blanks, with a letter or a digit,
// so the rule line with the system name above it is passed over. Empty
// when no row does.
std::string bulletin_heading(const CellGrid& grid);

// The system name in the parentheses of the first row, when that row
// begins, after blanks, with a rule character; empty otherwise.
std::string system_name(const CellGrid& grid);
