#include "status/log/rollover.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/progress.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/user_break.h"
#include "status/banner.h"

namespace {

constexpr std::string_view kFreshLogName = "MAIL.$$$";
constexpr size_t kArchiveTextLength = 200;
// The names an old log that was not archived is kept under: base + ".LOG",
// then ".L01" to ".L99".
constexpr int kKeptLogNames = 99;

// Copies the old log into the fresh log from where `copy` stands to the end
// of its last whole line, counting the lines on the progress row. A line
// the tosser is still writing comes with a later copy or carry, whole.
void copy_log_lines(const ScanView& view, TailCopy& copy, TextWriter& fresh, int32_t& lines_read) {
  int64_t counted = copy.lines;
  while (copy_block(copy, fresh)) {
    check_user_break();
    const int64_t added = copy.lines - counted;
    counted = copy.lines;
    lines_read = checked_add(lines_read, static_cast<int32_t>(std::min<int64_t>(added, INT32_MAX)));
    show_line_count(view.console, kProgressColumn, view.progress_row, lines_read);
  }
}

// A name under which the old log can be kept: the first of base + ".LOG",
// ".L01" .. ".L99" that does not exist, or empty when all of them do.
std::string free_kept_log_name(const std::string& base) {
  if (!file_exists(base + ".LOG"))
    return base + ".LOG";
  for (int k = 1; k <= kKeptLogNames; ++k) {
    std::string name = base + ".L" + (k < 10 ? "0" : "") + std::to_string(k);
    if (!file_exists(name))
      return name;
  }
  return {};
}

// The old log could not be archived: it is kept under another name before
// the fresh log takes its place, and a record says where. When it cannot be
// kept, the run ends, with the old log still at its place.
StepOutcome keep_old_log(std::string_view log_path, const std::string& base) {
  const std::string kept = free_kept_log_name(base);
  if (kept.empty()) {
    return terminates(
        "Unable to keep the old log as " + base,
        "cannot keep the old log: " + base + ".LOG and " + base + ".L01 to .L99 all exist");
  }
  if (!keep_file_as(log_path, kept).ok())
    return for_failed_call(terminates("Unable to keep the old log as " + kept));
  return goes_on({"Old log kept as " + kept});
}

}  // namespace

std::string archive_base(std::string_view log_dir, std::string_view run_date) {
  std::string base(log_dir);
  base += "VT";
  base += run_date.substr(0, 2);
  base += run_date.substr(3, 2);
  base += run_date.substr(6, 2);
  return base;
}

Result<InterpreterOutcome> start_archiver(std::string_view base, std::string_view path) {
  const std::string text =
      (std::string(base) + " " + std::string(path)).substr(0, kArchiveTextLength);
  // The tail is built from configuration paths. With COMSPEC set it is split
  // at blanks into separate arguments of a program started without a shell,
  // so no path can inject a command.
  Result<InterpreterOutcome> outcome =
      run_command_interpreter("/C PKZIP.EXE -a -ex " + text + " > NUL");
  // The built-in archiver has its archive on the disk when it succeeds; an
  // outside one's is put there now. An archive that cannot be is not made:
  // the caller records the failed archiving, whose record names no code.
  const std::string archive = std::string(base) + ".ZIP";
  if (outcome.ok() && !outcome.value.builtin && outcome.value.exit_code == 0 &&
      file_exists(archive) && !sync_file(archive).ok()) {
    outcome.value.exit_code = -1;
  }
  return outcome;
}

StepOutcome begin_rollover(const ScanView& view, const MonthTurn& turn, LineReader& log,
                           int32_t& lines_read, std::string_view closing_start_date,
                           Rollover& rollover) {
  set_colour(view.console, kYellow);
  rollover.base = archive_base(turn.log_dir, view.today);

  // The fresh log, written as MAIL.$$$ beside the log: the header block, the
  // new month's first line and every line after it, each whole.
  if (int error = begin_replacement(rollover.fresh, turn.log_path, kFreshLogName).failure.code)
    return fails_with(error);
  write_log_header(rollover.fresh.writer);
  rollover.closing = {reader_descriptor(log), line_offset(log), closing_start_date};
  rollover.copy = tail_copy(reader_descriptor(log), line_offset(log));
  copy_log_lines(view, rollover.copy, rollover.fresh.writer, lines_read);
  return goes_on();
}

StepOutcome archive_old_log(const ScanView& view, const MonthTurn& turn, const Rollover& rollover) {
  go_to(view.console, kProgressColumn, view.progress_row);
  console_write(view.console, "Archiving Log and Bulletins");
  const Result<InterpreterOutcome> archived = start_archiver(rollover.base, turn.log_path);
  // A break while the archiver worked ends the run here, the old log in its
  // place and the fresh one removed.
  check_user_break();
  if (archived.ok() && archived.value.exit_code == 0)
    return goes_on();
  StepOutcome kept = keep_old_log(turn.log_path, rollover.base);
  kept.notes.insert(kept.notes.begin(),
                    "Unable to perform archive procedure on " + std::string(turn.log_path));
  return kept;
}

StepOutcome archive_bulletins(const MonthTurn& turn, const Rollover& rollover, bool& totals_due) {
  bool failed = false;
  bool last_started = true;
  for (std::string_view path : turn.bulletin_paths) {
    const bool present = file_exists(path);
    const Result<InterpreterOutcome> outcome = start_archiver(rollover.base, path);
    check_user_break();
    failed = failed || (present && (!outcome.ok() || outcome.value.exit_code != 0));
    last_started = outcome.ok();
  }
  totals_due = last_started;
  if (failed || !last_started)
    return goes_on({"Problem with archive procedure on Bulletins"});
  return goes_on();
}

StepOutcome finish_rollover(const ScanView& view, const MonthTurn& turn, Direction direction,
                            Rollover& rollover, LineReader& log, int32_t& lines_read,
                            ReplacedFile& replaced_log) {
  // Lines the tosser appended meanwhile belong to the new month as well. The
  // old log stays whole at its place until the complete fresh log takes it
  // in one rename; what a writer adds to the old file after that is carried
  // over to the fresh one until the run ends.
  copy_log_lines(view, rollover.copy, rollover.fresh.writer, lines_read);
  TextWriter appender;
  if (int error = commit_replacement(rollover.fresh, &appender).failure.code)
    return fails_with(error);
  if (int error = start_carrying(replaced_log, std::move(log), std::move(rollover.copy),
                                 std::move(appender))
                      .failure.code)
    return fails_with(error);
  if (int error = open_for_reading(log, turn.log_path).failure.code)
    return fails_with(error);
  limit_line_length(log, kLineBufferSize);
  show_bulletin_progress(view.console, view.progress_row, direction, turn.pass_bulletin_name);
  return goes_on();
}
