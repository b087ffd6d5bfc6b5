// Reads the months of a monthly totals file from its cells, so the colour
// codes of any display format are already out of the way. Each month is a
// record of two rows,
//   Export: Total Messages 12-01-26 through 12-22-26 in 7 conferences: 27
//   Import: Total Messages 12-01-26 through 12-22-26 in 6 conferences: 4,030
// the month totals lines of that month's two bulletins after "Export: " and
// "Import: ". A record's totals text may be empty (its bulletin had no
// totals line): the record is kept, with that direction not known. An
// "Import: " row without an "Export: " row before it is a record of its
// own. Rows of any other kind (the heading, the blank rows) are passed
// over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumivard/cell_grid.h"

// One direction's totals of one month.
struct PeriodTotals {
  bool known = false;   // false: the row's totals text was empty or not of this form
  std::string from;     // "12-01-26"
  std::string through;  // "12-22-26"
  int64_t conferences = 0;
  int64_t messages = 0;
};

struct MonthTotals {
  PeriodTotals exports;
  PeriodTotals imports;
};

// The totals of a totals text "Total Messages FROM through THROUGH in N
// conferences: COUNT", the count grouped with ","; not known when the text
// is not of that form.
PeriodTotals parse_period_totals(std::string_view text);

// The records as the rows come, one row's text at a time. Records past
// kMaxMonths (a century of months) are not kept, so no file makes the
// list grow without bound.
inline constexpr size_t kMaxMonths = 1200;
struct TotalsRows {
  std::vector<MonthTotals> months;
  bool export_open = false;  // the last record has its export row, no import row yet
};
void read_totals_row(TotalsRows& totals, std::string_view text);

// The records of the grid, in the file's order; none for a file that is no
// monthly totals file.
std::vector<MonthTotals> read_month_totals(const CellGrid& grid);

// The month a record counts, "MM-YY" from the first date it names; empty
// when it names none.
std::string month_label(const MonthTotals& month);

// The month of an "MM-YY" label in words, "Jan 2027"; a year of 80 to 99
// is of the 1900s, any other of the 2000s (the PC's dates begin in 1980).
// The label as it is when it is not of that form.
std::string month_name(std::string_view mm_yy);
