#include "cleanup/trim.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "cleanup/error_records.h"
#include "cleanup/run_context.h"
#include "cleanup/summary_check.h"
#include "common/conference_sort.h"
#include "common/console.h"
#include "common/mail_log.h"
#include "common/progress.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_file.h"
#include "platform/user_break.h"

namespace {

// Every progress item of the passes stands at this column of the progress
// row, written over whatever stands there.
constexpr int kTrimColumn = 33;
constexpr std::string_view kTossing = "Tossing";

enum class SummaryForm { kImport, kExport };

void show_count(CleanupContext& context, int32_t count) {
  show_line_count(context.console, kTrimColumn, context.progress_row, count);
}

void show_at_trim_column(CleanupContext& context, int colour, std::string_view text) {
  go_to(context.console, kTrimColumn, context.progress_row);
  write_coloured(context.console, colour, text);
}

// Writes one line of the new log.
void write_new_log_line(CleanupContext& context, std::string_view text = {}) {
  write_line(context.new_log.writer, text);
  ++context.new_log_lines;
}

// Reads the next line of the mail log, counting it on the progress row
// first.
bool read_counted_line(CleanupContext& context, std::string_view& line) {
  show_count(context, ++context.pass.lines_read);
  check_user_break();
  return read_line(context.log, line);
}

// Finds the old log's first dated line, counting the lines read; the line
// is left in `line`. A log without one, or whose first dated line is its
// last line, ends the run: "Error in <log>, starting date not found".
void find_starting_date(CleanupContext& context, std::string_view& line, int failure_colour) {
  set_colour(context.console, kYellow);
  // The passes only parse; lines of the new log are copied from the file.
  context.pass.lines_read = 0;
  if (!find_starting_date(context.log, line, context.pass.lines_read)) {
    erase_temp_log(context, failure_colour);
    set_cleanup_error_message(context,
                              "Error in " + context.log_path + ", starting date not found");
    cleanup_terminate(context);
  }
}

// The area line of the pass's direction at the text column, counted.
void examine_line(CleanupContext& context, std::string_view line, Direction direction) {
  const AreaLine area = parse_area_line(direction, line_buffer(line), context.pass.text_column);
  if (!area.name.empty())
    tally_area_line(context, area.name, area.count);
}

// The old log's first dated line: counted only when the new log drops it.
// A kept line stays in the new log as itself, where the status program
// counts it; counting it into a summary as well would count it twice, and
// again at every trim.
void examine_first_line(CleanupContext& context, std::string_view line, Direction direction) {
  if (!context.pass.first_line_kept)
    examine_line(context, line, direction);
}

// A dated line with a date other than the current one: the current date and
// the latest old date move on, and today is found. True when its month is
// not the first month: the old days cross a month boundary.
bool crosses_a_month(CleanupContext& context, std::string_view line) {
  TrimState& pass = context.pass;
  if (!is_dated_line(line_buffer(line)) || line_date(line) == pass.current_date)
    return false;
  pass.last_old_date = pass.current_date;
  pass.current_date.assign(line_date(line));
  if (pass.current_date != context.run_date) {
    pass.last_old_date = pass.current_date;
  } else {
    pass.found_today = true;
  }
  return std::string_view(pass.current_date).substr(0, 2) != pass.first_month;
}

// The old days cross a month boundary: the log stays as it is.
void leave_for_the_rollover(CleanupContext& context) {
  context.rollover_required = true;
  show_at_trim_column(context, kYellow, "Whew! ");
  clear_to_eol(context.console);
  close_reader(context.log);
  erase_temp_log(context, kWhite);
  pause_ms(context.console, kReadingPauseMs);
}

// Sorts the table and writes one summary line per slot in use to the
// temporary log, showing the number of each in the colour set by the
// caller.
void write_summary(CleanupContext& context, SummaryForm form) {
  CleanupTable& table = context.table;
  const TrimState& pass = context.pass;
  sort_conference_slots(table.name.data(), table.highest_slot, table.pass_count.data());
  rebuild_index(table.index, table.name, table.highest_slot);
  for (int k = 1; k <= table.highest_slot; ++k) {
    show_count(context, k);
    const size_t at = static_cast<size_t>(k);
    write_new_log_line(context, form == SummaryForm::kImport
                                    ? import_summary_line(pass.first_date, pass.first_time,
                                                          table.name[at], table.pass_count[at])
                                    : export_summary_line(pass.last_old_date, pass.first_time,
                                                          table.name[at], table.pass_count[at]));
  }
}

// The pass is over: "Whew! ", both logs closed, the temporary log erased.
void end_export_pass(CleanupContext& context) {
  show_at_trim_column(context, kYellow, "Whew! ");
  clear_to_eol(context.console);
  close_reader(context.log);
  erase_temp_log(context, kWhite);
  pause_ms(context.console, kReadingPauseMs);
}

// Copies the mail log from where `copy` stands to the end of what it holds
// now into the new log, each line whole, counting the lines on the progress
// row. Returns the lines copied.
int64_t copy_log_lines(CleanupContext& context, TailCopy& copy) {
  const int64_t before = copy.lines;
  while (copy_block(copy, context.new_log.writer)) {
    check_user_break();
    context.pass.lines_read = static_cast<int32_t>(
        std::min<int64_t>(context.pass.lines_read + copy.lines - before, INT32_MAX));
    show_count(context, context.pass.lines_read);
  }
  context.new_log_lines += copy.lines - before;
  return copy.lines - before;
}

// The new log takes the old one's place: `trailing_lines`, then what the
// tosser appended since the mail log was read (from where `copy` stands), and
// the complete new log, on the disk, replaces the old one in one rename
// (platform/replace_file.h). At every moment the log is either the whole old
// log or the whole new one; a failure ends the run with the old log as it
// was. What the tosser still writes to the old file is carried over until
// the run ends.
void rewrite_log(CleanupContext& context, TailCopy copy,
                 std::initializer_list<std::string_view> trailing_lines) {
  set_colour(context.console, kYellow);
  for (std::string_view trailing : trailing_lines)
    write_new_log_line(context, trailing);
  context.start_lines += copy_log_lines(context, copy);
  TextWriter appender;
  if (int error = commit_replacement(context.new_log, &appender))
    end_process(error);
  const int64_t before = copy.lines;
  if (int error = start_carrying(context.replaced_log, std::move(context.log), std::move(copy),
                                 std::move(appender)))
    end_process(error);
  const int64_t carried = context.replaced_log.copy.lines - before;
  context.start_lines += carried;
  context.new_log_lines += carried;
  context.end_lines = context.new_log_lines;
}

}  // namespace

void empty_cleanup_table(CleanupContext& context) {
  CleanupTable& table = context.table;
  for (std::string& name : table.name)
    name.clear();
  table.pass_count.fill(0);
  table.highest_slot = 0;
  table.index = {};
}

void clear_pass_counts(CleanupContext& context) {
  context.table.pass_count.fill(0);
}

void tally_area_line(CleanupContext& context, std::string_view name, int32_t count) {
  CleanupTable& table = context.table;
  const int slot = find_or_add_name(table.index, table.name, table.highest_slot, name);
  if (slot == 0)
    return;  // all 1501 slots hold other conferences
  int32_t& total = table.pass_count[static_cast<size_t>(slot)];
  total = checked_add(total, count);
}

void trim_import_pass(CleanupContext& context) {
  TrimState& pass = context.pass;
  std::string_view line;
  find_starting_date(context, line, kYellow);

  write_log_header(context.new_log.writer);
  context.new_log_lines += kLogHeaderLines;

  // The date, the time field and the text column of the first dated line,
  // by the status program's rule: the summary lines put "Area " where it
  // reads it.
  const FirstLineLayout layout = first_line_layout(line_buffer(line));
  pass.first_date.assign(layout.date);
  pass.first_time.assign(layout.time);
  pass.text_column = layout.text_column;
  pass.first_month = pass.first_date.substr(0, 2);
  pass.current_date = pass.first_date;
  pass.last_old_date = pass.current_date;
  pass.found_today = false;

  if (pass.current_date == context.run_date) {
    erase_temp_log(context, kWhite);
    context.start_size_text.clear();
    context.only_today = true;
    return;
  }
  pass.first_line_kept = line_buffer(line).find(kTossing) == std::string_view::npos;
  if (pass.first_line_kept) {
    TailCopy whole = tail_copy(reader_descriptor(context.log), line_offset(context.log));
    copy_line(whole, context.new_log.writer);
    ++context.new_log_lines;
  }
  examine_first_line(context, line, Direction::kImport);

  const CleanupTable& table = context.table;
  do {
    read_counted_line(context, line);
    if (crosses_a_month(context, line)) {
      leave_for_the_rollover(context);
      return;
    }
    // The first line of today is today's: it stays in the new log as it is
    // and counts into no summary.
    if (!pass.found_today)
      examine_line(context, line, Direction::kImport);
  } while (!pass.found_today && !at_end(context.log) && table.highest_slot < kConferenceSlots);

  if (at_end(context.log)) {
    show_at_trim_column(context, kLightMagenta, "       Found end of log");
    pause_ms(context.console, kShortReadingPauseMs);
    set_colour(context.console, kLightCyan);
  } else if (pass.found_today) {
    show_at_trim_column(context, kLightRed, "       Found Date: " + context.run_date);
    pause_ms(context.console, kShortReadingPauseMs);
    set_colour(context.console, kLightMagenta);
  } else {
    return;  // the table is full
  }
  write_summary(context, SummaryForm::kImport);
  write_new_log_line(context, kEndOfImportMarker);
}

void trim_export_pass(CleanupContext& context) {
  TrimState& pass = context.pass;
  std::string_view line;
  find_starting_date(context, line, kYellow);
  pass.current_date.assign(line_date(line_buffer(line)));
  pass.first_month = pass.current_date.substr(0, 2);
  pass.found_today = false;
  if (pass.current_date == context.run_date) {
    erase_temp_log(context, kYellow);
    context.start_lines = 0;
    context.start_size_text.clear();
    end_export_pass(context);
    return;
  }
  examine_first_line(context, line, Direction::kExport);
  go_to(context.console, kTrimColumn, context.progress_row);
  clear_to_eol(context.console);

  const CleanupTable& table = context.table;
  do {
    read_counted_line(context, line);
    if (crosses_a_month(context, line)) {
      leave_for_the_rollover(context);
      end_export_pass(context);
      return;
    }
    if (line_date(line) == context.run_date) {
      pass.found_today = true;
      break;
    }
    examine_line(context, line, Direction::kExport);
  } while (pass.current_date != context.run_date && !at_end(context.log) &&
           table.highest_slot < kConferenceSlots);

  const int log_fd = reader_descriptor(context.log);
  if (pass.found_today) {
    const int64_t today_offset = line_offset(context.log);
    show_at_trim_column(context, kLightRed, "       Found Date: " + context.run_date);
    pause_ms(context.console, kShortReadingPauseMs);
    set_colour(context.console, kLightMagenta);
    write_summary(context, SummaryForm::kExport);
    write_new_log_line(context, kEndOfExportMarker);
    write_new_log_line(context, kLogRuleLine);
    // Today's lines, each whole, its first line (read already) included.
    set_colour(context.console, kYellow);
    TailCopy today = tail_copy(log_fd, today_offset);
    context.start_lines += copy_log_lines(context, today) - 1;
    show_at_trim_column(context, kLightCyan, "       Rewriting Current Log");
    clear_to_eol(context.console);
    stop_unless_read_as_counted(context);
    rewrite_log(context, std::move(today), {});
  } else if (at_end(context.log)) {
    const int64_t end_offset = next_offset(context.log);
    show_at_trim_column(context, kLightMagenta, "       Found end of log");
    pause_ms(context.console, kShortReadingPauseMs);
    set_colour(context.console, kLightCyan);
    write_summary(context, SummaryForm::kExport);
    write_new_log_line(context, kEndOfExportMarkerAtEndOfFile);
    write_new_log_line(context, kLogRuleLine);
    show_at_trim_column(context, kLightCyan, "       Rewriting Current Log");
    clear_to_eol(context.console);
    pause_ms(context.console, kShortReadingPauseMs);
    stop_unless_read_as_counted(context);
    rewrite_log(context, tail_copy(log_fd, end_offset), {kEndOfFileNotice, kLogRuleLine});
  }
  end_export_pass(context);
}
