// The turn of a month: the old month is closed. A fresh log that begins
// with the log header block and the new month's first line takes the old
// log's place; the old log and the last run's three bulletins go into one
// ZIP archive named after the day (C:\MAIL\VT020194.ZIP for a run on
// 02-01-94 of C:\MAIL\HALDO.LOG); the month's totals are added to the
// monthly totals file (bulletins/monthly_totals.h) by the caller's step
// for them. Nothing is lost on the way: the fresh log is complete and on
// the disk before it takes the old log's place in one rename, and an old
// log that could not be archived is kept beside the archive.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/mail_log.h"
#include "platform/interpreter.h"
#include "platform/text_file.h"

struct StatusRecords;

// The month a turn closes, as the old log holds it while the turn works:
// the lines before `end`, from the log's first dated line on.
struct ClosingMonth {
  int log_fd = -1;              // the old log, open for reading (pread)
  int64_t end = 0;              // where the new month's first line begins
  std::string_view start_date;  // the old log's first dated line's date
};

// What a turn of the month works on, as the configuration names it.
struct MonthTurn {
  std::string_view log_path;
  std::string_view log_dir;  // where the archive is made
  int log_drive = 0;         // named when the drive has too little room for a turn
  // Archived with the old log: the Import, Export and Last-import bulletins.
  std::array<std::string_view, 3> bulletin_paths;
  std::string_view pass_bulletin_name;  // its pass label is shown again after the turn
  // Adds the month's totals once the bulletins are archived, before the
  // fresh log takes the old one's place. It may end the run.
  std::function<void(const ClosingMonth&)> add_monthly_totals;
};

// Called by the scanner with the old log open, the line read last the first
// line of the new month. On return `log` is the fresh log at log_path, open
// at its first line (the header line), the old file is kept open in the
// records for what a writer may still add to it, and the pass label of
// `direction` is on the progress row again. The lines copied are counted
// on in `lines_read`. `closing_start_date` is the old log's starting date.
void rollover(StatusRecords& records, const MonthTurn& turn, Direction direction, LineReader& log,
              int32_t& lines_read, std::string_view closing_start_date);

// log_dir + "VT" + the month, day and year of `run_date` (MM-DD-YY).
std::string archive_base(std::string_view log_dir, std::string_view run_date);

// Starts the command interpreter to add `path` to the archive `base`:
// "/C PKZIP.EXE -a -ex " + base + " " + path + " > NUL", where base, the
// blank and the path hold at most 200 characters. Fails when the
// interpreter cannot be started.
Result<InterpreterOutcome> start_archiver(std::string_view base, std::string_view path);
