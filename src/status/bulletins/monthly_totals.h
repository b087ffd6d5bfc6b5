// The monthly totals file: at every rollover the month's totals, the
// next-to-last lines of the last run's Import and Export bulletins, are
// added to it, after three heading lines when the file is new:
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

// The file's name: the letters of the network name, upper-cased, at most 8
// of them, or "NO_NAME" when it has none; then ".TOT".
std::string monthly_totals_file_name(std::string_view network_name);

// What the month's record is made of.
struct MonthlyTotalsText {
  std::string_view system_name;
  std::string_view network_name;
  std::string_view import_bulletin_path;
  std::string_view export_bulletin_path;
};

// What adding the month's record came to.
struct MonthlyTotalsOutcome {
  bool bulletins_read = true;  // false: a bulletin is not there; nothing was added
  // The DOS code of a failure to open a bulletin that is there, or to open
  // or sync the file: nothing was added, and the run is to end.
  int error = 0;
};

// Reads the totals lines of the two bulletins (the Import bulletin first;
// the Export bulletin is not opened when that one cannot be) and appends
// the record to the monthly totals file in the current directory, opened
// for appending, with its heading when it is new. The record is on the disk
// when this returns without error; a failed write ends the process with its
// DOS code, as every write of a TextWriter does.
MonthlyTotalsOutcome add_monthly_totals(const BulletinStyle& style, const MonthlyTotalsText& text);
