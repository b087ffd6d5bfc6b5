#include "cleanup/trim.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "cleanup/summary_check.h"
#include "common/conference_sort.h"
#include "common/mail_log.h"
#include "common/progress.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/user_break.h"

namespace {

// Every progress item of the passes stands at this column of the progress
// row, written over whatever stands there.
constexpr int kTrimColumn = 33;
constexpr std::string_view kTossing = "Tossing";

enum class SummaryForm { kImport, kExport };

// One pass: the trim and where it shows its progress.
struct Pass {
  Trim& trim;
  TrimFiles& files;
  const TrimView& view;
};

void show_count(const Pass& pass, int32_t count) {
  show_line_count(pass.view.console, kTrimColumn, pass.view.progress_row, count);
}

void show_at_trim_column(const Pass& pass, int colour, std::string_view text) {
  go_to(pass.view.console, kTrimColumn, pass.view.progress_row);
  write_coloured(pass.view.console, colour, text);
}

// Writes one line of the new log.
void write_new_log_line(const Pass& pass, std::string_view text = {}) {
  write_line(pass.files.new_log.writer, text);
  ++pass.trim.new_lines;
}

// Reads the next line of the mail log, counting it on the progress row
// first.
bool read_counted_line(const Pass& pass, std::string_view& line) {
  show_count(pass, ++pass.trim.pass.lines_read);
  check_user_break();
  return read_line(pass.trim.log, line);
}

// Finds the old log's first dated line, counting the lines read; the line
// is left in `line`. False, with the temporary log erased, for a log
// without one or whose first dated line is its last line.
bool find_starting_date(const Pass& pass, std::string_view& line) {
  set_colour(pass.view.console, kYellow);
  // The passes only parse; lines of the new log are copied from the file.
  pass.trim.pass.lines_read = 0;
  if (find_starting_date(pass.trim.log, line, pass.trim.pass.lines_read))
    return true;
  erase_temp_log(pass.view.console, pass.files.new_log, kYellow);
  return false;
}

// The area line of the pass's direction at the text column, counted.
void examine_line(const Pass& pass, std::string_view line, Direction direction) {
  const AreaLine area = parse_area_line(direction, line_buffer(line), pass.trim.pass.text_column);
  if (!area.name.empty())
    tally_area_line(pass.trim.table, area.name, area.count);
}

// The old log's first dated line: counted only when the new log drops it.
// A kept line stays in the new log as itself, where the status program
// counts it; counting it into a summary as well would count it twice, and
// again at every trim.
void examine_first_line(const Pass& pass, std::string_view line, Direction direction) {
  if (!pass.trim.pass.first_line_kept)
    examine_line(pass, line, direction);
}

// A dated line with a date other than the current one: the current date and
// the latest old date move on, and today is found. True when its month is
// not the first month: the old days cross a month boundary.
bool crosses_a_month(const Pass& pass, std::string_view line) {
  TrimState& state = pass.trim.pass;
  if (!is_dated_line(line_buffer(line)) || line_date(line) == state.current_date)
    return false;
  state.last_old_date = state.current_date;
  state.current_date.assign(line_date(line));
  if (state.current_date != pass.view.today) {
    state.last_old_date = state.current_date;
  } else {
    state.found_today = true;
  }
  return std::string_view(state.current_date).substr(0, 2) != state.first_month;
}

// Closes the mail log after a pass read it. A failed close ends the run
// with its code, as it does after each of the status program's passes:
// false, with the code in trim.failure.
[[nodiscard]] bool close_log(Trim& trim) {
  trim.failure = close_reader(trim.log).failure.code;
  return trim.failure == 0;
}

// The pass is over and the log stays as it is, or has been replaced:
// "Whew! ", the mail log closed (a replaced one is the replaced log's now),
// the temporary log erased. Gives back `outcome`, or kFailed when the log
// cannot be closed.
[[nodiscard]] TrimOutcome end_pass(const Pass& pass, TrimOutcome outcome) {
  show_at_trim_column(pass, kYellow, "Whew! ");
  clear_to_eol(pass.view.console);
  if (!close_log(pass.trim))
    return TrimOutcome::kFailed;
  erase_temp_log(pass.view.console, pass.files.new_log, kWhite);
  pause_ms(pass.view.console, kReadingPauseMs);
  return outcome;
}

// Sorts the table and writes one summary line per slot in use to the
// temporary log, showing the number of each in the colour set by the
// caller.
void write_summary(const Pass& pass, SummaryForm form) {
  CleanupTable& table = pass.trim.table;
  const TrimState& state = pass.trim.pass;
  // The slots in use lie inside the table; past it the loop would read
  // other memory as names and counts.
  check_range(table.highest_slot, 0, kConferenceSlots);
  sort_conference_slots(table.name.data(), table.highest_slot, table.pass_count.data());
  rebuild_index(table.index, table.name, table.highest_slot);
  for (int k = 1; k <= table.highest_slot; ++k) {
    show_count(pass, k);
    const size_t at = static_cast<size_t>(k);
    write_new_log_line(pass, form == SummaryForm::kImport
                                 ? import_summary_line(state.first_date, state.first_time,
                                                       table.name[at], table.pass_count[at])
                                 : export_summary_line(state.last_old_date, state.first_time,
                                                       table.name[at], table.pass_count[at]));
  }
}

// Copies the mail log from where `copy` stands to the end of its last whole
// line into the new log, counting the lines on the progress row; a line the
// tosser is still writing comes with a later copy or carry, whole. Returns
// the lines copied.
int64_t copy_log_lines(const Pass& pass, TailCopy& copy) {
  const int64_t before = copy.lines;
  while (copy_block(copy, pass.files.new_log.writer)) {
    check_user_break();
    pass.trim.pass.lines_read = static_cast<int32_t>(
        std::min<int64_t>(pass.trim.pass.lines_read + copy.lines - before, INT32_MAX));
    show_count(pass, pass.trim.pass.lines_read);
  }
  pass.trim.new_lines += copy.lines - before;
  return copy.lines - before;
}

// True when the copy of the log stopped at a Ctrl-Z that has bytes after
// it. Both programs read a log only up to a Ctrl-Z, as DOS text; what
// follows it is no line of the log to them, but it is the sysop's data all
// the same, and a trim that dropped it would lose it. A log whose size
// cannot be told ends the run as a failed read of it, the log as it was:
// a trim that went on might drop those bytes.
[[nodiscard]] Result<bool> stopped_before_the_end(const LineReader& log, const TailCopy& copy) {
  if (!copy.ended)
    return false;
  const Result<int64_t> size = file_size(log);
  if (!size.ok())
    return size.failure;
  return size.value > copy.offset + 1;
}

// The new log takes the old one's place: `trailing_lines`, then what the
// tosser appended since the mail log was read (from where `copy` stands), and
// the complete new log, on the disk, replaces the old one in one rename
// (platform/replace_file.h). At every moment the log is either the whole old
// log or the whole new one; a failure (kFailed) ends the run with the old
// log as it was. What the tosser still writes to the old file is carried
// over until the run ends. kTrimmed; kLayoutNotUnderstood, with the log
// left as it is, for a log that holds
// bytes after a Ctrl-Z (a Ctrl-Z as its last byte marks its end, as on DOS,
// and is dropped).
[[nodiscard]] TrimOutcome rewrite_log(const Pass& pass, TailCopy copy,
                                      std::initializer_list<std::string_view> trailing_lines) {
  Trim& trim = pass.trim;
  set_colour(pass.view.console, kYellow);
  for (std::string_view trailing : trailing_lines)
    write_new_log_line(pass, trailing);
  trim.old_lines += copy_log_lines(pass, copy);
  const Result<bool> stopped = stopped_before_the_end(trim.log, copy);
  trim.failure = stopped.failure.code;
  if (!stopped.ok())
    return TrimOutcome::kFailed;
  if (stopped.value)
    return TrimOutcome::kLayoutNotUnderstood;
  TextWriter appender;
  trim.failure = commit_replacement(pass.files.new_log, &appender).failure.code;
  if (trim.failure != 0)
    return TrimOutcome::kFailed;
  const int64_t before = copy.lines;
  trim.failure = start_carrying(pass.files.replaced_log, std::move(trim.log), std::move(copy),
                                std::move(appender))
                     .failure.code;
  if (trim.failure != 0)
    return TrimOutcome::kFailed;
  const int64_t carried = pass.files.replaced_log.copy.lines - before;
  trim.old_lines += carried;
  trim.new_lines += carried;
  return TrimOutcome::kTrimmed;
}

// Reads the old days of a large log at once (old_days_scan.h; the Import
// pass reads them for both) and takes the pass to where reading line by
// line would have brought it: the counts of `direction` in the table, the
// lines counted, the current and the latest old date, and the log read up
// to the first line of today, or to the end of what was read at once. False,
// with nothing changed, when the pass reads the old days line by line.
bool take_old_days(const Pass& pass, Direction direction) {
  Trim& trim = pass.trim;
  TrimState& state = trim.pass;
  if (direction == Direction::kImport) {
    trim.old_days = OldDays{};
    trim.old_days.exact = false;
    if (pass.view.most_threads == kReadLineByLine)
      return false;
    const int fd = reader_descriptor(trim.log);
    const int64_t begin = next_offset(trim.log);
    // A log whose size cannot be told is read line by line, whose reads
    // fail where it cannot be read. One core reads the old days at once
    // too: one read for both passes, where line by line reads them twice.
    const Result<int64_t> measured = descriptor_size(fd);
    const int64_t size = measured.value;
    const int threads = scan_threads(size - begin, pass.view.most_threads);
    if (!measured.ok())
      return false;
    const int64_t end = last_line_end(fd, begin, size);
    if (end <= begin)
      return false;
    trim.old_days = scan_old_days(fd, begin, end,
                                  {state.text_column, pass.view.today, state.first_date}, threads);
    trim.old_days_end = end;
    if (!trim.old_days.exact || !old_days_fit_the_table(trim.old_days)) {
      trim.old_days.exact = false;
      return false;
    }
  } else if (!trim.old_days.exact) {
    return false;
  }
  const OldDays& old_days = trim.old_days;
  const size_t side = direction == Direction::kImport ? 0 : 1;
  for (const ConferenceTally& tally : old_days.tallies[side])
    tally_area_line(trim.table, tally.name, static_cast<int32_t>(tally.month_count));
  state.lines_read += static_cast<int32_t>(old_days.lines);
  show_count(pass, state.lines_read);
  if (!old_days.last_date.empty())
    state.current_date = state.last_old_date = old_days.last_date;
  if (old_days.found_today) {
    state.current_date.assign(pass.view.today);
    state.found_today = true;
    // The first line of today, read as the pass leaves it.
    restart_reader_at(trim.log, old_days.today_offset);
    std::string_view line;
    read_line(trim.log, line);
  } else {
    restart_reader_at(trim.log, trim.old_days_end);
  }
  return true;
}

TrimOutcome import_pass(const Pass& pass) {
  Trim& trim = pass.trim;
  TrimState& state = pass.trim.pass;
  std::string_view line;
  if (!find_starting_date(pass, line))
    return TrimOutcome::kNoStartingDate;

  write_log_header(pass.files.new_log.writer);
  trim.new_lines += kLogHeaderLines;

  // The date, the time field and the text column of the first dated line,
  // by the status program's rule: the summary lines put "Area " where it
  // reads it.
  const FirstLineLayout layout = first_line_layout(line_buffer(line));
  state.first_date.assign(layout.date);
  state.first_time.assign(layout.time);
  state.text_column = layout.text_column;
  state.first_month = state.first_date.substr(0, 2);
  state.current_date = state.first_date;
  state.last_old_date = state.current_date;
  state.found_today = false;

  if (state.current_date == pass.view.today) {
    erase_temp_log(pass.view.console, pass.files.new_log, kWhite);
    return TrimOutcome::kOnlyToday;
  }
  state.first_line_kept = line_buffer(line).find(kTossing) == std::string_view::npos;
  state.first_line_imports =
      !parse_area_line(Direction::kImport, line_buffer(line), state.text_column).name.empty();
  if (state.first_line_kept) {
    TailCopy whole = tail_copy(reader_descriptor(trim.log), line_offset(trim.log));
    copy_line(whole, pass.files.new_log.writer);
    ++trim.new_lines;
  }
  examine_first_line(pass, line, Direction::kImport);

  // The line after the first dated line is read even with a full table.
  bool must_read = !take_old_days(pass, Direction::kImport);
  while (must_read ||
         (!state.found_today && !at_end(trim.log) && trim.table.highest_slot < kConferenceSlots)) {
    must_read = false;
    read_counted_line(pass, line);
    if (crosses_a_month(pass, line))
      return end_pass(pass, TrimOutcome::kRolloverRequired);
    // The first line of today is today's: it stays in the new log as it is
    // and counts into no summary.
    if (!state.found_today)
      examine_line(pass, line, Direction::kImport);
  }

  if (at_end(trim.log)) {
    show_at_trim_column(pass, kLightMagenta, "       Found end of log");
    pause_ms(pass.view.console, kShortReadingPauseMs);
    set_colour(pass.view.console, kLightCyan);
  } else if (state.found_today) {
    show_at_trim_column(pass, kLightRed, "       Found Date: " + std::string(pass.view.today));
    pause_ms(pass.view.console, kShortReadingPauseMs);
    set_colour(pass.view.console, kLightMagenta);
  } else {
    return TrimOutcome::kSummarised;  // the table is full: no summary
  }
  write_summary(pass, SummaryForm::kImport);
  write_new_log_line(pass, kEndOfImportMarker);
  return TrimOutcome::kSummarised;
}

// Whether the new log may replace the old one (summary_check.h): kTrimmed
// when it reads as counted, kLayoutNotUnderstood when it does not, kFailed
// when it cannot be read back.
TrimOutcome check_new_log(const Pass& pass) {
  const TrimState& state = pass.trim.pass;
  const Result<bool> as_counted =
      new_log_reads_as_counted(pass.files.new_log, state.text_column, state.first_line_kept);
  pass.trim.failure = as_counted.failure.code;
  if (!as_counted.ok())
    return TrimOutcome::kFailed;
  return as_counted.value ? TrimOutcome::kTrimmed : TrimOutcome::kLayoutNotUnderstood;
}

// The Export pass up to where the new log replaces the old one, or the log
// is left as it is.
TrimOutcome export_lines(const Pass& pass) {
  Trim& trim = pass.trim;
  TrimState& state = pass.trim.pass;
  std::string_view line;
  if (!find_starting_date(pass, line))
    return TrimOutcome::kNoStartingDate;
  state.current_date.assign(line_date(line_buffer(line)));
  state.first_month = state.current_date.substr(0, 2);
  state.found_today = false;
  if (state.current_date == pass.view.today)
    return TrimOutcome::kLeftAsItIs;
  examine_first_line(pass, line, Direction::kExport);
  go_to(pass.view.console, kTrimColumn, pass.view.progress_row);
  clear_to_eol(pass.view.console);

  bool must_read = !take_old_days(pass, Direction::kExport);
  while (must_read || (state.current_date != pass.view.today && !at_end(trim.log) &&
                       trim.table.highest_slot < kConferenceSlots)) {
    must_read = false;
    read_counted_line(pass, line);
    // The Import pass read these lines already and found no new month
    // before today; a log that changed since is left as it is.
    if (crosses_a_month(pass, line))
      return TrimOutcome::kLeftAsItIs;
    if (line_date(line) == pass.view.today) {
      state.found_today = true;
      break;
    }
    examine_line(pass, line, Direction::kExport);
  }

  const int log_fd = reader_descriptor(trim.log);
  if (state.found_today) {
    const int64_t today_offset = line_offset(trim.log);
    show_at_trim_column(pass, kLightRed, "       Found Date: " + std::string(pass.view.today));
    pause_ms(pass.view.console, kShortReadingPauseMs);
    set_colour(pass.view.console, kLightMagenta);
    write_summary(pass, SummaryForm::kExport);
    write_new_log_line(pass, kEndOfExportMarker);
    write_new_log_line(pass, kLogRuleLine);
    // Today's lines, each whole, its first line (read already) included.
    set_colour(pass.view.console, kYellow);
    TailCopy today = tail_copy(log_fd, today_offset);
    trim.old_lines += copy_log_lines(pass, today) - 1;
    show_at_trim_column(pass, kLightCyan, "       Rewriting Current Log");
    clear_to_eol(pass.view.console);
    if (const TrimOutcome read_back = check_new_log(pass); read_back != TrimOutcome::kTrimmed)
      return read_back;
    return rewrite_log(pass, std::move(today), {});
  }
  if (at_end(trim.log)) {
    // The status program's period runs through the log's last date, which
    // the export summary lines carry. Without them the new log's last dated
    // line is the kept first line: where that line gives the Import
    // bulletin a conference, its period would end on another day.
    if (trim.table.highest_slot == 0 && state.first_line_kept && state.first_line_imports &&
        state.first_date != state.last_old_date)
      return TrimOutcome::kLayoutNotUnderstood;
    const int64_t end_offset = next_offset(trim.log);
    show_at_trim_column(pass, kLightMagenta, "       Found end of log");
    pause_ms(pass.view.console, kShortReadingPauseMs);
    set_colour(pass.view.console, kLightCyan);
    write_summary(pass, SummaryForm::kExport);
    write_new_log_line(pass, kEndOfExportMarkerAtEndOfFile);
    write_new_log_line(pass, kLogRuleLine);
    show_at_trim_column(pass, kLightCyan, "       Rewriting Current Log");
    clear_to_eol(pass.view.console);
    pause_ms(pass.view.console, kShortReadingPauseMs);
    if (const TrimOutcome read_back = check_new_log(pass); read_back != TrimOutcome::kTrimmed)
      return read_back;
    return rewrite_log(pass, tail_copy(log_fd, end_offset), {kEndOfFileNotice, kLogRuleLine});
  }
  return TrimOutcome::kLeftAsItIs;  // the table is full
}

TrimOutcome export_pass(const Pass& pass) {
  const TrimOutcome outcome = export_lines(pass);
  if (outcome == TrimOutcome::kTrimmed || outcome == TrimOutcome::kLeftAsItIs)
    return end_pass(pass, outcome);
  return outcome;
}

}  // namespace

void clear_pass_counts(CleanupTable& table) {
  table.pass_count.fill(0);
}

void tally_area_line(CleanupTable& table, std::string_view name, int32_t count) {
  const int slot = find_or_add_name(table.index, table.name, table.highest_slot, name);
  if (slot == 0)
    return;  // all 1501 slots hold other conferences
  int32_t& total = table.pass_count[static_cast<size_t>(check_range(slot, 1, kConferenceSlots))];
  total = checked_add(total, count);
}

void erase_temp_log(Console& console, FileReplacement& new_log, int failure_colour) {
  if (!discard_replacement(new_log).ok())
    set_colour(console, failure_colour);
}

TrimOutcome trim_log(Trim& trim, TrimFiles& files, const TrimView& view,
                     const std::string& log_path) {
  const Pass pass{trim, files, view};
  const TrimOutcome outcome = import_pass(pass);
  if (outcome != TrimOutcome::kSummarised)
    return outcome;
  trim.old_lines = trim.pass.lines_read;
  clear_pass_counts(trim.table);
  if (!close_log(trim))
    return TrimOutcome::kFailed;
  trim.failure = open_for_reading(trim.log, log_path).failure.code;
  if (trim.failure != 0)
    return TrimOutcome::kFailed;
  return export_pass(pass);
}

int finish_trim(Trim& trim, ReplacedFile& replaced_log) {
  const int64_t before = replaced_log.copy.lines;
  const int error = finish_carrying(replaced_log).failure.code;
  const int64_t carried = replaced_log.copy.lines - before;
  trim.old_lines += carried;
  trim.new_lines += carried;
  return error;
}
