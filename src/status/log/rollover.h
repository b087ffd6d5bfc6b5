// The turn of a month: the old month is closed. A fresh log that begins
// with the log header block and the new month's first line takes the old
// log's place; the old log and the last run's three bulletins go into one
// ZIP archive named after the day (C:\MAIL\VT020194.ZIP for a run on
// 02-01-94 of C:\MAIL\HALDO.LOG); the month's totals, the next-to-last lines
// of the Import and Export bulletins, are added to the monthly totals file:
//
//   ============================(The Lantern Room BBS)=============================
//                      Fido Net Monthly Export and Import Totals
//   -------------------------------------------------------------------------------
//   Export: Total Messages 12-01-26 through 12-22-26 in 7 conferences: 27
//   Import: Total Messages 12-01-26 through 12-22-26 in 6 conferences: 4,030
//   (an empty line)
//
// (without its colour strings, which are the display format's; the three
// heading lines only when the file is new). Nothing is lost on the way: the
// fresh log is complete and on the disk before it takes the old log's place
// in one rename, and an old log that could not be archived is kept beside
// the archive.
#pragma once

#include <string>
#include <string_view>

#include "common/mail_log.h"
#include "platform/interpreter.h"
#include "platform/text_file.h"

struct RunContext;

// Called by the scanner with the old log open, the line read last the first
// line of the new month. On return `log` is the fresh log at log_path, open
// at its first line (the header line), the old file is kept open in the run
// context for what a writer may still add to it, and the pass label of
// `direction` is on the progress row again.
void rollover(RunContext& context, LineReader& log, Direction direction);

// log_dir + "VT" + the month, day and year of `run_date` (MM-DD-YY).
std::string archive_base(std::string_view log_dir, std::string_view run_date);

// The monthly totals file: the letters of the network name, upper-cased, at
// most 8 of them, or "NO_NAME" when it has none; then ".TOT".
std::string monthly_totals_file_name(std::string_view network_name);

// Starts the command interpreter to add `path` to the archive `base`:
// "/C PKZIP.EXE -a -ex " + base + " " + path + " > NUL", where base, the
// blank and the path hold at most 200 characters.
InterpreterOutcome start_archiver(std::string_view base, std::string_view path);
