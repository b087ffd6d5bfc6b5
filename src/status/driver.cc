// The status program's run, from start-up to the closing line:
//
//   start_up                   screen, clock, program directory, configuration,
//                              the run lock and what killed runs left (or the
//                              missing-log path), banner, empty table
//   run_pass(Import)           style, pass label, scan_log; where it stops at
//                              a month's turn, turn_month (the rollover's
//                              steps and the monthly totals), then scan_on;
//                              Import bulletin, the networks' import bulletins
//   Last-import bulletin       only when the Import pass counted mail of today
//   clear_counts               names and slots stay for the Export pass
//   run_pass(Export)           the same for exports
//   closing line               exit code 0
#include "status/driver.h"

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/dates.h"
#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/interpreter.h"
#include "platform/replace_file.h"
#include "platform/text_file.h"
#include "status/banner.h"
#include "status/board_lock.h"
#include "status/bulletins/direction_bulletin.h"
#include "status/bulletins/last_import_bulletin.h"
#include "status/bulletins/monthly_totals.h"
#include "status/bulletins/networks_bulletins.h"
#include "status/bulletins/style.h"
#include "status/config.h"
#include "status/log/rollover.h"
#include "status/log/scanner.h"
#include "status/run_context.h"
#include "status/run_records.h"
#include "status/step_outcome.h"

void record_outcome(StatusRecords& records, const StepOutcome& outcome) {
  for (const std::string& note : outcome.notes) {
    set_error_message(records, note);
    write_error_record(records);
  }
  if (outcome.ending == RunEnding::kGoesOn)
    return;
  if (outcome.failed_call)
    add_failed_call_reason(records);
  if (!outcome.reason.empty())
    add_end_reason(records, outcome.reason);
  switch (outcome.ending) {
    case RunEnding::kGoesOn:
      return;
    case RunEnding::kTerminate:
      set_error_message(records, outcome.message);
      terminate(records);
    case RunEnding::kUsage:
      show_usage_and_stop(records);
    case RunEnding::kFailure:
      end_process(outcome.exit_code);
  }
}

void write_networks_bulletins(StatusRecords& records, const GuardedFiles& guarded,
                              const NetworksPass& pass) {
  const NetworksView view{records.console, records.progress_row};
  NetworksList list;
  record_outcome(records, open_networks_list(view, pass.list_file, list));
  if (!list.opened)
    return;
  int rule_width = pass.rule_width;
  do {
    NetworkBlock block = read_network_block(view, list, guarded, pass);
    if (block.kind == NetworkBlock::Kind::kListEnded)
      break;
    record_outcome(records, block.step);
    if (block.kind == NetworkBlock::Kind::kUnopened) {
      set_error_message(records, block.unopened_message);
      write_spaces_record(records, pass.list_file);
      continue;
    }
    record_outcome(records, write_network_bulletin(block, pass, rule_width));
  } while (!networks_list_ended(list));
  close_networks_list(list);
}

namespace {

// What a pass's scanner shows its counter on, and today.
ScanView scan_view(StatusRecords& records) {
  return {records.console, records.progress_row, records.clock.run_date};
}

// The error files of the run, which no bulletin may overwrite: where the
// records go, and where the exit handler's go.
GuardedFiles run_guarded_files(const RunContext& context) {
  return guarded_files(context.config, {status_error_log(context.records.program_dir).path,
                                        status_error_log("").path});
}

const std::string& pass_bulletin_name(const StatusConfig& config, Direction direction) {
  return direction == Direction::kImport ? config.import_bulletin_name
                                         : config.export_bulletin_name;
}

// A bulletin is written in place of the old one and takes its place only
// when it is complete (platform/replace_file.h): a run that ends while it is
// written leaves callers the bulletin they had. When it cannot be created
// the run terminates with `failure` and the path.
FileReplacement create_bulletin(StatusRecords& records, const std::string& path,
                                std::string_view failure) {
  FileReplacement bulletin;
  if (!begin_replacement(bulletin, path).ok()) {
    add_failed_call_reason(records);
    set_error_message(records, std::string(failure) + path);
    terminate(records);
  }
  return bulletin;
}

// The complete bulletin in its place; a failure ends the run with its code.
void finish_bulletin(FileReplacement& bulletin) {
  if (int error = commit_replacement(bulletin).failure.code)
    end_process(error);
}

// The no-entries bulletin at `path`, in a style set up afresh; the usage
// screen when the file cannot be created.
void write_no_entries(RunContext& context, const std::string& path) {
  const StatusConfig& config = context.config;
  FileReplacement bulletin;
  if (!begin_replacement(bulletin, path).ok()) {
    add_failed_call_reason(context.records);
    show_usage_and_stop(context.records);
  }
  context.style = display_style(config.display_format, config.bright_tone);
  write_no_entries_bulletin(bulletin.writer, context.style, config.system_name, config.network_name,
                            context.records.clock);
  finish_bulletin(bulletin);
}

// Whether the mail log opens for reading. Only a log that is not there (file
// or path not found) is a missing log: any other failure to open it (a
// broken disk, no permission, no descriptor left, no regular file), and a
// failure to close it again, ends the run with its code and leaves every
// bulletin as it was.
bool log_opens(const std::string& log_path) {
  LineReader log;
  if (int error = open_for_reading(log, log_path).failure.code) {
    if (is_not_found(error))
      return false;
    end_process(error);
  }
  if (int error = close_reader(log).failure.code)
    end_process(error);
  return true;
}

// The mail log cannot be opened: the no-entries Import bulletin, copied to
// the Export bulletin, then the end of the run.
[[noreturn]] void handle_missing_log(RunContext& context) {
  const StatusConfig& config = context.config;
  write_no_entries(context, config.import_bulletin_path);
  // The tail is built from configuration paths. With COMSPEC set it is split
  // at blanks into separate arguments of a program started without a shell,
  // so no path can inject a command; the built-in interpreter only copies.
  // The outcome is not examined: the run terminates either way.
  (void)run_command_interpreter("/C Copy " + config.import_bulletin_path + " " +
                                config.export_bulletin_path + " > Nul");
  set_error_message(context.records, "Unable to locate " + config.log_path);
  terminate(context.records);
}

// At the turn of a month: the month's totals from the last run's Import and
// Export bulletins into the monthly totals file, when they describe the
// month the turn closes. Bulletins of another period (the "No Entries
// Found!" ones of a run that could not find the log) would record a month
// that never was: the month is then counted from the old log itself, as the
// passes count it. Bulletins that are not there are recorded; a totals file
// that cannot be written ends the run.
void add_month_to_totals(RunContext& context, const ClosingMonth& closing) {
  StatusRecords& records = context.records;
  const StatusConfig& config = context.config;
  BulletinTotals bulletins =
      read_bulletin_totals(config.import_bulletin_path, config.export_bulletin_path);
  if (!bulletins.bulletins_read) {
    set_error_message(records, config.import_bulletin_name + " or " + config.export_bulletin_name +
                                   " not found. No Monthly Total bulletin update");
    write_error_record(records);
    return;
  }
  if (bulletins.error != 0)
    end_process(bulletins.error);
  MonthTotalsTexts& texts = bulletins.texts;
  const bool import_described = describes_month(texts.import_text, closing.start_date);
  const bool export_described = describes_month(texts.export_text, closing.start_date);
  if (!import_described || !export_described) {
    const MonthCount month = count_old_month(closing.log_fd, closing.end);
    if (month.error != 0)
      end_process(month.error);
    const auto text_of = [&](const MonthCount::Totals& totals) {
      const std::string conferences = std::to_string(totals.conferences);
      const std::string sum = group_thousands(totals.month_sum);
      return counted_totals_text(context.style,
                                 {month.start_date, month.end_date, conferences, sum});
    };
    if (!import_described)
      texts.import_text = text_of(month.totals[0]);
    if (!export_described)
      texts.export_text = text_of(month.totals[1]);
  }
  if (int error =
          append_monthly_totals(context.style, {config.system_name, config.network_name}, texts))
    end_process(error);
}

MonthTurn month_turn(RunContext& context, Direction direction) {
  const StatusConfig& config = context.config;
  return {
      config.log_path,
      config.log_dir,
      config.log_drive,
      {config.import_bulletin_path, config.export_bulletin_path, config.last_import_bulletin_path},
      pass_bulletin_name(config, direction)};
}

// The turn of a month, where the pass's scanner stopped: with room on the
// log's drive, the rollover's steps, the month's totals between the
// archiving and the fresh log's rename, and the month counted afresh;
// otherwise a drive-space record, and the pass reads on across the month
// boundary.
void turn_month(RunContext& context, Direction direction, LineReader& log,
                std::string_view closing_start_date) {
  StatusRecords& records = context.records;
  const StatusConfig& config = context.config;
  const int64_t free_bytes = free_space_for(config.log_path);
  if (!month_turn_has_room(free_bytes)) {
    record_outcome(records, goes_on({month_turn_space_message(config.log_drive, free_bytes)}));
    return;
  }
  const ScanView view = scan_view(records);
  const MonthTurn turn = month_turn(context, direction);
  int32_t& lines_read = context.scanner.lines_read;
  Rollover rollover;
  record_outcome(records,
                 begin_rollover(view, turn, log, lines_read, closing_start_date, rollover));
  record_outcome(records, archive_old_log(view, turn, rollover));
  bool totals_due = false;
  record_outcome(records, archive_bulletins(turn, rollover, totals_due));
  if (totals_due)
    add_month_to_totals(context, rollover.closing);
  record_outcome(records, finish_rollover(view, turn, direction, rollover, log, lines_read,
                                          records.replaced_log));
  start_month_afresh(direction, context.table, context.scanner);
}

// The pass's reading of the log, with the turn of a month between its
// lines where the scanner stops for one.
void scan_pass(RunContext& context, Direction direction, LineReader& log) {
  StatusRecords& records = context.records;
  const ScanView view = scan_view(records);
  ScanOutcome scanned =
      scan_log(view, context.config.log_path, direction, log, context.table, context.scanner);
  while (scanned.month_turned) {
    turn_month(context, direction, log, scanned.closing_start_date);
    scanned = scan_on(view, direction, log, context.table, context.scanner);
  }
  record_outcome(records, scanned.step);
}

TableBulletinText table_text(const RunContext& context, Direction direction) {
  return {context.config.system_name,
          context.config.network_name,
          direction,
          context.records.clock,
          context.scanner.log_start_date,
          log_period_end(context.scanner, context.records.clock.run_date)};
}

// The pass's bulletin of the conference table, or, when the table is empty,
// the no-entries bulletin and the end of the run. Returns the width the
// bulletin cut the rules to.
int write_pass_bulletin(RunContext& context, Direction direction) {
  const StatusConfig& config = context.config;
  const std::string& path =
      direction == Direction::kImport ? config.import_bulletin_path : config.export_bulletin_path;
  FileReplacement bulletin = create_bulletin(context.records, path, "Unable to open ");
  if (context.table.highest_slot < 1) {
    // The bulletin stays as it was either way; a hidden file that could not
    // be removed is a left-over the next run removes.
    (void)discard_replacement(bulletin);
    add_end_reason(context.records, config.log_path + " has no " +
                                        (direction == Direction::kImport ? "import" : "export") +
                                        " area lines");
    write_no_entries(context, path);
    set_error_message(context.records, "Conference count was zero");
    terminate(context.records);
  }
  const int width = write_direction_bulletin(bulletin.writer, context.table, context.style,
                                             table_text(context, direction));
  finish_bulletin(bulletin);
  return width;
}

// The Last-import bulletin, announced on the progress row.
void write_last_import_step(RunContext& context) {
  Console& console = context.records.console;
  const StatusConfig& config = context.config;
  LogScanner& scanner = context.scanner;
  go_to(console, kProgressColumn, context.records.progress_row);
  write_coloured(console, kWhite, "Last Import: ");
  write_coloured(console, kLightRed, config.last_import_bulletin_name);
  clear_to_eol(console);
  pause_ms(console, kReadingPauseMs);
  // Without a time from the log the bulletin shows the run's time.
  if (scanner.last_import_time.empty())
    scanner.last_import_time = context.records.clock.run_time;
  FileReplacement bulletin =
      create_bulletin(context.records, config.last_import_bulletin_path, "Error opening ");
  write_last_import_bulletin(
      bulletin.writer, context.style, table_counts(context.table),
      {config.system_name, config.network_name, scanner.last_import_date, scanner.last_import_time,
       scanner.log_start_date, log_period_end(scanner, context.records.clock.run_date)});
  finish_bulletin(bulletin);
}

void write_closing_line(RunContext& context, bool imported_today) {
  Console& console = context.records.console;
  const StatusConfig& config = context.config;
  go_to(console, 1, context.records.progress_row);
  clear_to_eol(console);
  write_coloured(console, kWhite, "   All finished with ");
  write_coloured(console, kLightRed, config.import_bulletin_name);
  write_coloured(console, kWhite, ", ");
  write_coloured(console, kLightRed, config.export_bulletin_name);
  write_coloured(console, kWhite, " and ");
  if (imported_today) {
    write_coloured(console, kLightRed, config.last_import_bulletin_name);
  } else {
    write_coloured(console, kLightRed, "no " + config.last_import_bulletin_name + " this run!");
  }
  // The banner's bottom border row; the exit handler's line end puts the
  // prompt below the banner.
  go_to(console, 1, where_row(console) + kBannerHeight);
}

}  // namespace

void start_up(RunContext& context) {
  StatusRecords& records = context.records;
  StatusConfig& config = context.config;
  Console& console = records.console;
  console.saved_attribute = console.screen.attribute;
  detect_display(console);
  hide_cursor(console);
  records.progress_row = where_row(console);
  records.clock = read_clock();
  record_outcome(records, find_program_dir(console, records.args, records.program_dir));
  config.networks_list_file.clear();
  record_outcome(records, read_configuration(console, records.args, records.program_dir,
                                             records.names, config));
  record_outcome(records, lock_board(config.log_path, context.lock));
  record_outcome(records, check_bulletin_paths(run_guarded_files(context), config));
  remove_left_overs(context.lock, config);
  if (!log_opens(config.log_path)) {
    add_failed_call_reason(records);
    handle_missing_log(context);
  }
  write_working_line(console);
  draw_status_banner(console);
  records.progress_row = where_row(console) - kBannerHeight;
  empty_table(context.table);
  context.scanner.current_date.clear();
}

void run_pass(RunContext& context, Direction direction) {
  StatusRecords& records = context.records;
  const StatusConfig& config = context.config;
  context.style = display_style(config.display_format, config.bright_tone);
  show_bulletin_progress(records.console, records.progress_row, direction,
                         pass_bulletin_name(config, direction));
  LineReader log;
  if (int error = open_for_reading(log, config.log_path).failure.code)
    end_process(error);
  scan_pass(context, direction, log);
  const int rule_width = write_pass_bulletin(context, direction);
  if (config.networks_list_enabled) {
    write_networks_bulletins(records, run_guarded_files(context),
                             {config.networks_list_file, context.table, context.style,
                              table_text(context, direction), rule_width, context.lock.fd >= 0});
  }
}

void run_status(RunContext& context) {
  start_up(context);
  run_pass(context, Direction::kImport);
  const bool imported_today = today_sum(table_counts(context.table)).total > 0;
  if (imported_today)
    write_last_import_step(context);
  clear_counts(context.table);
  go_to(context.records.console, kProgressColumn, context.records.progress_row);
  clear_to_eol(context.records.console);
  run_pass(context, Direction::kExport);
  write_closing_line(context, imported_today);
}
