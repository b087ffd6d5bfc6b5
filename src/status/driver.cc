#include "status/driver.h"

#include "common/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "status/banner.h"
#include "status/bulletins/direction_bulletin.h"
#include "status/bulletins/last_import_bulletin.h"
#include "status/bulletins/style.h"
#include "status/config.h"
#include "status/log/scanner.h"
#include "status/run_context.h"

namespace {

// The Last-import bulletin, announced on the progress row.
void write_last_import_step(RunContext& context) {
  Console& console = context.console;
  context.direction = "Import";
  go_to(console, kProgressColumn, context.progress_row);
  write_coloured(console, kWhite, "Last Import: ");
  write_coloured(console, kLightRed, context.config.last_import_bulletin_name);
  clear_to_eol(console);
  pause_ms(console, 500);
  TextWriter bulletin;
  write_last_import_bulletin(context, bulletin);
  close_writer(bulletin);
}

void write_closing_line(RunContext& context) {
  Console& console = context.console;
  const StatusConfig& config = context.config;
  go_to(console, 1, context.progress_row);
  clear_to_eol(console);
  write_coloured(console, kWhite, "   All finished with ");
  write_coloured(console, kLightRed, config.import_bulletin_name);
  write_coloured(console, kWhite, ", ");
  write_coloured(console, kLightRed, config.export_bulletin_name);
  write_coloured(console, kWhite, " and ");
  if (context.saved_import_total > 0) {
    write_coloured(console, kLightRed, config.last_import_bulletin_name);
  } else {
    write_coloured(console, kLightRed, "no " + config.last_import_bulletin_name + " this run!");
  }
  // The banner's bottom border row; the exit handler's line end puts the
  // prompt below the banner.
  go_to(console, 1, where_row(console) + 5);
}

}  // namespace

void start_up(RunContext& context) {
  Console& console = context.console;
  console.saved_attribute = console.screen.attribute;
  detect_display(console);
  hide_cursor(console);
  context.progress_row = where_row(console);
  context.clock = read_clock();
  find_program_dir(context);
  context.config.networks_list_file.clear();
  read_configuration(context);
  write_working_line(console);
  draw_status_banner(console);
  context.progress_row = where_row(console) - 5;
  empty_table(context.table);
  context.scanner.current_date.clear();
}

void run_pass(RunContext& context) {
  set_up_display_format(context.style, context.config);
  show_bulletin_progress(context);
  LineReader log;
  if (int error = open_for_reading(log, context.config.log_path))
    end_process(error);
  scan_log(context, log);
  write_direction_bulletin(context);
}

void run_status(RunContext& context) {
  const StatusConfig& config = context.config;
  start_up(context);
  context.scanner.current_slot = 0;

  context.current_bulletin_path = config.import_bulletin_path;
  context.direction = "Import";
  run_pass(context);

  sum_today_counts(context.table);
  if (context.table.today_total > 0)
    write_last_import_step(context);
  context.saved_import_total = context.table.today_total;

  clear_counts(context.table);
  go_to(context.console, kProgressColumn, context.progress_row);
  clear_to_eol(context.console);

  context.current_bulletin_path = config.export_bulletin_path;
  context.direction = "Export";
  run_pass(context);

  write_closing_line(context);
}
