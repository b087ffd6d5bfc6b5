// The turn of a month: the old month is closed. A fresh log that begins
// with the log header block and the new month's first line takes the old
// log's place; the old log and the last run's three bulletins go into one
// ZIP archive named after the day (C:\MAIL\VT020194.ZIP for a run on
// 02-01-94 of C:\MAIL\HALDO.LOG); the month's totals are added to the
// monthly totals file (bulletins/monthly_totals.h) by the driver's step
// for them, between the archiving and the fresh log's rename. The driver
// takes a rollover through its steps one by one, recording what each
// reports before the next: begin_rollover, archive_old_log,
// archive_bulletins, (the monthly totals), finish_rollover. Nothing is lost
// on the way: the fresh log is complete and on
// the disk before it takes the old log's place in one rename, and an old
// log that could not be archived is kept beside the archive.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/mail_log.h"
#include "platform/interpreter.h"
#include "platform/replace_file.h"
#include "platform/text_file.h"
#include "status/log/scanner.h"
#include "status/step_outcome.h"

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
};

// A rollover under way: the fresh log written beside the old one, the copy
// of the old log's lines into it, and the month it closes.
struct Rollover {
  std::string base;       // the archive's name without ".ZIP" (archive_base)
  FileReplacement fresh;  // MAIL.$$$ beside the log
  TailCopy copy;
  ClosingMonth closing;
};

// With the old log open in `log`, the line read last the first line of the
// new month: the fresh log begun with the header block and every line from
// that one on, counted on in `lines_read` on the view's progress row.
// `closing_start_date` is the old log's starting date. Fails when the fresh
// log cannot be created.
StepOutcome begin_rollover(const ScanView& view, const MonthTurn& turn, LineReader& log,
                           int32_t& lines_read, std::string_view closing_start_date,
                           Rollover& rollover);

// The old log into the archive. When it cannot be archived, that is noted
// and the old log is kept under another name, which is noted too; when it
// cannot be kept either, the run terminates with the old log at its place.
StepOutcome archive_old_log(const ScanView& view, const MonthTurn& turn, const Rollover& rollover);

// The last run's three bulletins into the archive; a bulletin that could
// not be archived is noted, one that does not exist yet (the first month)
// has nothing to archive. `totals_due` says whether the month's totals are
// to be added now: unless the last of the three could not be started.
StepOutcome archive_bulletins(const MonthTurn& turn, const Rollover& rollover, bool& totals_due);

// The lines the tosser appended meanwhile copied, and the fresh log in the
// old one's place. On return `log` is the fresh log at log_path, open at its
// first line (the header line), the old file is kept open in
// `replaced_log` for what a writer may still add to it, and the pass label
// of `direction` is on the progress row again. Fails with the DOS code of
// a failure on the way.
StepOutcome finish_rollover(const ScanView& view, const MonthTurn& turn, Direction direction,
                            Rollover& rollover, LineReader& log, int32_t& lines_read,
                            ReplacedFile& replaced_log);

// log_dir + "VT" + the month, day and year of `run_date` (MM-DD-YY).
std::string archive_base(std::string_view log_dir, std::string_view run_date);

// Starts the command interpreter to add `path` to the archive `base`:
// "/C PKZIP.EXE -a -ex " + base + " " + path + " > NUL", where base, the
// blank and the path hold at most 200 characters. Fails when the
// interpreter cannot be started.
Result<InterpreterOutcome> start_archiver(std::string_view base, std::string_view path);
