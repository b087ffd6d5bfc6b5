// The monthly totals file: at every rollover the month's totals, the
// next-to-last lines of the last run's Import and Export bulletins (or,
// when those describe another month, the same lines made from the old
// log's own counts), are added to it, after three heading lines when the
// file is new:
//
//   ============================(The Lantern Room BBS)=============================
//                      Fido Net Monthly Export and Import Totals
//   -------------------------------------------------------------------------------
//   Export: Total Messages 12-01-26 through 12-22-26 in 7 conferences: 27
//   Import: Total Messages 12-01-26 through 12-22-26 in 6 conferences: 4,030
//   (an empty line)
//
// (without its colour strings, which are the display format's). The file
// only grows.
#pragma once

#include <string>
#include <string_view>

#include "status/bulletins/style.h"
#include "status/bulletins/table_layout.h"

// The file's name: the letters of the network name, upper-cased, at most 8
// of them, or "NO_NAME" when it has none; then ".TOT".
std::string monthly_totals_file_name(std::string_view network_name);

// The month's two totals texts, as the record shows them after "Export: "
// and "Import: ".
struct MonthTotalsTexts {
  std::string export_text;
  std::string import_text;
};

// What reading the totals lines of the last run's bulletins came to.
struct BulletinTotals {
  MonthTotalsTexts texts;
  bool bulletins_read = true;  // false: a bulletin is not there
  // The DOS code of a failure to open a bulletin that is there: the run is
  // to end before the fresh log replaces the old one.
  int error = 0;
};

// Reads the next-to-last lines of the Import and Export bulletins (the
// Import bulletin first; the Export bulletin is not opened when that one
// cannot be), without their leading spaces; a bulletin of fewer than two
// lines gives an empty text.
[[nodiscard]] BulletinTotals read_bulletin_totals(std::string_view import_bulletin_path,
                                                  std::string_view export_bulletin_path);

// True when `totals_text` is a bulletin's month totals line (its colour
// strings aside, "Total Messages MM-DD-YY through MM-DD-YY ...") whose
// period begins in the month and year of `start_date` (MM-DD-YY). A
// "No Entries Found!" bulletin, written when the log could not be found,
// describes no month.
bool describes_month(std::string_view totals_text, std::string_view start_date);

// The month's totals text of one direction counted from the log, as the
// direction's bulletin writes it: the pieces of its month totals line.
std::string counted_totals_text(const BulletinStyle& style, const MonthTotalsLine& line);

// What the heading of a new monthly totals file names.
struct MonthlyTotalsHeading {
  std::string_view system_name;
  std::string_view network_name;
};

// Appends the month's record to the monthly totals file in the current
// directory (monthly_totals_file_name of the network name), opened for
// appending, with its heading when it is new. A file that ends with this
// very record already (a run that added the month ended before the fresh
// log took the old one's place) gets no second one. The record is on the
// disk when this returns 0; otherwise it returns the DOS code of a failure
// to open, measure, read or sync the file, and the run is to end. A failed
// write ends the process with its DOS code, as every write of a TextWriter
// does.
[[nodiscard]] int append_monthly_totals(const BulletinStyle& style,
                                        const MonthlyTotalsHeading& heading,
                                        const MonthTotalsTexts& texts);
