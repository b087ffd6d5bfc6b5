#include "status/log/rollover.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/progress.h"
#include "platform/ascii.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/user_break.h"
#include "status/banner.h"
#include "status/bulletins/direction_bulletin.h"
#include "status/bulletins/style.h"
#include "status/error_records.h"
#include "status/run_context.h"

namespace {

using enum ColourSlot;

constexpr std::string_view kFreshLogName = "MAIL.$$$";
constexpr size_t kArchiveTextLength = 200;
// The part of a bulletin's totals line that the monthly totals take: far
// more than the lines the bulletin writers produce.
constexpr size_t kTotalsLineLength = 1024;
constexpr size_t kTotalsStemLength = 8;
// The names an old log that was not archived is kept under: base + ".LOG",
// then ".L01" to ".L99".
constexpr int kKeptLogNames = 99;
// The title line of the monthly totals file is centred on this column.
constexpr int kTitleCentre = 39;
// " Monthly Export and Import Totals" without the network name.
constexpr int kTitleLength = 32;

// Copies the old log into the fresh log from where `copy` stands to the end
// of what the log holds now, each line whole, counting them on the
// progress row.
void copy_log_lines(RunContext& context, TailCopy& copy, TextWriter& fresh) {
  int64_t counted = copy.lines;
  while (copy_block(copy, fresh)) {
    check_user_break();
    const int64_t added = copy.lines - counted;
    counted = copy.lines;
    context.scanner.lines_read = checked_add(
        context.scanner.lines_read, static_cast<int32_t>(std::min<int64_t>(added, INT32_MAX)));
    show_line_count(context.records.console, kProgressColumn, context.records.progress_row,
                    context.scanner.lines_read);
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
void keep_old_log(RunContext& context, const std::string& base) {
  const std::string& log_path = context.config.log_path;
  const std::string kept = free_kept_log_name(base);
  if (kept.empty() || keep_file_as(log_path, kept) != 0) {
    set_error_message(context.records,
                      "Unable to keep the old log as " + (kept.empty() ? base : kept));
    terminate(context.records);
  }
  set_error_message(context.records, "Old log kept as " + kept);
  write_error_record(context.records);
}

// The next-to-last line of a bulletin (its month totals line), as far as
// its first kTotalsLineLength bytes, without its leading spaces; empty for a
// bulletin of fewer than two lines. False when the bulletin cannot be
// opened.
bool read_totals_text(const std::string& bulletin_path, std::string& text) {
  LineReader bulletin;
  if (open_for_reading(bulletin, bulletin_path) != 0)
    return false;
  // Only parsed: a bulletin that is one long line costs no more memory.
  limit_line_length(bulletin, kTotalsLineLength);
  std::string before_last;
  std::string last;
  bool any = false;
  std::string_view line;
  while (read_line(bulletin, line)) {
    if (any)
      before_last = std::move(last);
    last.assign(line);
    any = true;
  }
  close_reader(bulletin);  // read to its end: nothing is lost by a failed close
  const size_t first = before_last.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : before_last.substr(first);
  return true;
}

// The three heading lines of a new monthly totals file.
void write_totals_heading(TextWriter& out, const BulletinStyle& style, std::string_view system_name,
                          std::string_view network_name) {
  write_system_name_rule(out, style, kFullRuleWidth, system_name);
  const int indent = kTitleCentre - (static_cast<int>(network_name.size()) + kTitleLength) / 2;
  write_text(out, spaces(indent));
  write_pieces_line(out, {{style.colour[White], network_name},
                          {style.colour[Magenta], " Monthly "},
                          {style.colour[Cyan], "Export"},
                          {style.colour[Magenta], " and "},
                          {style.colour[Cyan], "Import"},
                          {style.colour[Magenta], " Totals"}});
  write_pieces_line(out, {{style.colour[Green], style.single_rule}});
}

// The month's totals from the last run's Import and Export bulletins, added
// to the monthly totals file.
void update_monthly_totals(RunContext& context) {
  const StatusConfig& config = context.config;
  std::string import_text;
  std::string export_text;
  if (!read_totals_text(config.import_bulletin_path, import_text) ||
      !read_totals_text(config.export_bulletin_path, export_text)) {
    set_error_message(context.records, config.import_bulletin_name + " or " +
                                           config.export_bulletin_name +
                                           " not found. No Monthly Total bulletin update");
    write_error_record(context.records);
    return;
  }
  const BulletinStyle& style = context.style;
  const std::string totals_file = monthly_totals_file_name(config.network_name);
  // The file only grows: opened for appending, its heading when it is new.
  TextWriter totals;
  if (int error = append_to_file(totals, totals_file))
    end_process(error);
  if (entry_size(totals_file) == 0)
    write_totals_heading(totals, style, config.system_name, config.network_name);
  write_pieces_line(totals, {{style.colour[Magenta], "Export: "}, {{}, export_text}});
  write_pieces_line(
      totals, {{style.colour[Cyan], "Import: "}, {{}, import_text}, {colour_reset(style), {}}});
  write_line(totals);
  close_writer(totals);
  // The record is on the disk before the fresh log takes the old one's
  // place.
  if (int error = sync_file(totals_file))
    end_process(error);
}

// The three bulletins of the last run go into the archive; then the month's
// totals, unless the last of the three could not be started. A bulletin
// that could not be archived is recorded; one that does not exist yet (the
// first month) has nothing to archive.
void archive_bulletins(RunContext& context, const std::string& base) {
  const StatusConfig& config = context.config;
  bool failed = false;
  bool last_started = true;
  for (const std::string* path : {&config.import_bulletin_path, &config.export_bulletin_path,
                                  &config.last_import_bulletin_path}) {
    const bool present = file_exists(*path);
    const InterpreterOutcome outcome = start_archiver(base, *path);
    check_user_break();
    failed = failed || (present && (!outcome.started || outcome.exit_code != 0));
    last_started = outcome.started;
  }
  if (failed || !last_started) {
    set_error_message(context.records, "Problem with archive procedure on Bulletins");
    write_error_record(context.records);
  }
  if (last_started)
    update_monthly_totals(context);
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

std::string monthly_totals_file_name(std::string_view network_name) {
  std::string stem;
  for (char c : network_name) {
    const char upper = ascii_upper(c);
    if (upper >= 'A' && upper <= 'Z' && stem.size() < kTotalsStemLength)
      stem += upper;
  }
  return (stem.empty() ? std::string("NO_NAME") : stem) + ".TOT";
}

InterpreterOutcome start_archiver(std::string_view base, std::string_view path) {
  const std::string text =
      (std::string(base) + " " + std::string(path)).substr(0, kArchiveTextLength);
  // The tail is built from configuration paths. With COMSPEC set it is split
  // at blanks into separate arguments of a program started without a shell,
  // so no path can inject a command.
  InterpreterOutcome outcome = run_command_interpreter("/C PKZIP.EXE -a -ex " + text + " > NUL");
  // The built-in archiver has its archive on the disk when it succeeds; an
  // outside one's is put there now. An archive that cannot be is not made.
  const std::string archive = std::string(base) + ".ZIP";
  if (!outcome.builtin && outcome.started && outcome.exit_code == 0 && file_exists(archive) &&
      sync_file(archive) != 0) {
    outcome.exit_code = -1;
  }
  return outcome;
}

void rollover(RunContext& context, LineReader& log, Direction direction) {
  const StatusConfig& config = context.config;
  Console& console = context.records.console;
  set_colour(console, kYellow);
  const std::string base = archive_base(config.log_dir, context.records.clock.run_date);

  // The fresh log, written as MAIL.$$$ beside the log: the header block, the
  // new month's first line and every line after it, each whole.
  FileReplacement fresh;
  if (int error = begin_replacement(fresh, config.log_path, kFreshLogName))
    end_process(error);
  write_log_header(fresh.writer);
  TailCopy copy = tail_copy(reader_descriptor(log), line_offset(log));
  copy_log_lines(context, copy, fresh.writer);

  go_to(console, kProgressColumn, context.records.progress_row);
  console_write(console, "Archiving Log and Bulletins");
  const InterpreterOutcome archived = start_archiver(base, config.log_path);
  // A break while the archiver worked ends the run here, the old log in its
  // place and the fresh one removed.
  check_user_break();
  if (!archived.started || archived.exit_code != 0) {
    set_error_message(context.records, "Unable to perform archive procedure on " + config.log_path);
    write_error_record(context.records);
    keep_old_log(context, base);
  }
  archive_bulletins(context, base);

  // Lines the tosser appended meanwhile belong to the new month as well. The
  // old log stays whole at its place until the complete fresh log takes it
  // in one rename; what a writer adds to the old file after that is carried
  // over to the fresh one until the run ends.
  copy_log_lines(context, copy, fresh.writer);
  TextWriter appender;
  if (int error = commit_replacement(fresh, &appender))
    end_process(error);
  if (int error = start_carrying(context.records.replaced_log, std::move(log), std::move(copy),
                                 std::move(appender)))
    end_process(error);
  if (int error = open_for_reading(log, config.log_path))
    end_process(error);
  limit_line_length(log, kLineBufferSize);
  show_bulletin_progress(
      console, context.records.progress_row, direction,
      direction == Direction::kImport ? config.import_bulletin_name : config.export_bulletin_name);
}
