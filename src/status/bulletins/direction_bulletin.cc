#include "status/bulletins/direction_bulletin.h"

#include <string>

#include "common/console.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "status/bulletins/style.h"
#include "status/bulletins/table_layout.h"
#include "status/config.h"
#include "status/error_records.h"
#include "status/log/conference_table.h"
#include "status/run_context.h"

namespace {

// The no-entries bulletin is at least this wide and centred on 79 columns.
constexpr int kNoEntriesMinWidth = 48;
// The width the inner indent is measured for: " ......... No Entries
// Found! ........." with its leading space.
constexpr int kNoEntriesLineLength = 38;

// A cell's count texts, kept apart from the table's shared text fields,
// which the next slot formatted overwrites.
struct CellTexts {
  std::string today;
  std::string month;
};

TableCell slot_cell(ConferenceTable& table, int slot, CellTexts& texts) {
  format_month_count(table, slot);
  format_today_count(table, slot);
  texts.today = table.today_count_text;
  texts.month = table.month_count_text;
  return {table.name[slot], texts.today, texts.month, table.month_count[slot]};
}

// Writes every row of the sorted table: a space, the left cell and the right
// cell.
void write_table_rows(TextWriter& out, RunContext& context, bool mail_today, TableWidths widths) {
  ConferenceTable& table = context.table;
  std::string row;
  CellTexts left, right;
  const int rows = table_row_count(table.highest_slot);
  for (int r = 1; r <= rows; ++r) {
    const TableRowEntries entries = table_row_entries(table.highest_slot, r);
    row.clear();
    row += ' ';
    format_left_cell(row, context.style, slot_cell(table, entries.left, left), mail_today, widths);
    if (entries.right != 0)
      format_right_cell(row, context.style, slot_cell(table, entries.right, right), mail_today,
                        widths);
    write_line(out, row);
  }
}

}  // namespace

void write_direction_bulletin(RunContext& context) {
  ConferenceTable& table = context.table;
  BulletinStyle& style = context.style;
  const StatusConfig& config = context.config;
  LogScanner& scanner = context.scanner;

  TextWriter out;
  if (create_file(out, context.current_bulletin_path) != 0) {
    set_error_message(context, "Unable to open " + context.current_bulletin_path);
    terminate(context);
  }
  if (table.highest_slot < 1) {
    close_writer_quietly(out);
    write_no_entries_bulletin(context);
    set_error_message(context, "Conference count was zero");
    terminate(context);
  }
  sort_table(table);

  int32_t largest_today = 0;
  int32_t largest_month = 0;
  for (int slot = 1; slot <= table.highest_slot; ++slot) {
    if (table.today_count[slot] > largest_today)
      largest_today = table.today_count[slot];
    if (table.month_count[slot] > largest_month)
      largest_month = table.month_count[slot];
  }
  const TableWidths widths{count_column_width(largest_today, kTodayMinWidth),
                           count_column_width(largest_month, kTotalMinWidth)};
  const std::string heading = table_heading(style.column_header, widths.total);

  sum_month_counts(table, scanner.current_date, context.clock.run_date);
  const std::string month_sum_text = table.total_text;
  const std::string conference_count = std::to_string(table.highest_slot);
  const std::string totals = month_totals_text(scanner.log_start_date, scanner.current_date,
                                               conference_count, month_sum_text);
  const std::string status_heading =
      status_heading_text(config.network_name, context.direction, context.clock);

  const int width = table_bulletin_width(heading.size(), totals.size());
  cut_rules(style, width);
  const int heading_indent = centring_indent(width, status_heading.size());
  const int totals_indent = centring_indent(width, totals.size());
  const int credit_offset = totals_indent - 1;

  sum_today_counts(table);
  const bool mail_today = table.today_total > 0;
  const std::string today_sum_text = table.total_text;
  const std::string active_count_text = table.conference_count_text;

  write_system_name_rule(out, style, config.system_name);
  write_status_heading_line(out, style, heading_indent, config.network_name, context.direction,
                            context.clock);
  write_coloured_line(out, style.colour[Green], style.double_rule);
  write_coloured_line(out, style.colour[Magenta], heading);
  write_coloured_line(out, style.colour[Green], style.single_rule);
  write_table_rows(out, context, mail_today, widths);
  write_coloured_line(out, style.colour[Green], style.double_rule);
  if (mail_today) {
    const int today_indent = centre_today_totals(style, context.direction, context.clock.run_date,
                                                 active_count_text, today_sum_text);
    write_today_totals_line(out, style, today_indent, context.direction, context.clock.run_date,
                            active_count_text, today_sum_text);
  }
  write_month_totals_line(out, style, totals_indent, scanner.log_start_date, scanner.current_date,
                          conference_count, month_sum_text);
  write_credit_line(out, style, credit_offset);
  close_writer(out);
}

void write_no_entries_bulletin(RunContext& context) {
  BulletinStyle& style = context.style;
  const StatusConfig& config = context.config;
  const RunClock& clock = context.clock;

  TextWriter out;
  if (create_file(out, context.current_bulletin_path) != 0)
    show_usage_and_stop(context);
  set_up_display_format(style, config);

  const std::string heading =
      config.network_name + " Network Mail Status: " + clock.run_weekday + ", " + clock.run_date;
  const int width = std::max(static_cast<int>(heading.size()) + 2, kNoEntriesMinWidth);
  const int heading_indent = centring_indent(width, heading.size());
  cut_rules(style, width);
  const int inner_indent = centring_indent(width, kNoEntriesLineLength);
  const int margin = centring_indent(kMaxBulletinWidth, static_cast<size_t>(width));

  write_spaces(out, margin);
  write_system_name_rule(out, style, config.system_name);

  write_text(out, style.colour[White]);
  write_spaces(out, margin + heading_indent);
  write_texts(out, config.network_name, " Network Mail Status: ", style.colour[Cyan],
              clock.run_weekday, ", ", style.colour[Magenta]);
  write_line(out, clock.run_date);

  write_text(out, style.colour[Green]);
  write_spaces(out, margin);
  write_line(out, style.single_rule);

  write_text(out, style.colour[Blue]);
  write_spaces(out, margin + inner_indent);
  write_texts(out, "......... ", style.colour[Magenta], "No Entries Found!", style.colour[Blue]);
  write_line(out, " .........");

  write_spaces(out, margin);
  write_credit_line(out, style, 1);
  close_writer(out);
}

void show_bulletin_progress(RunContext& context) {
  Console& console = context.console;
  go_to(console, kProgressColumn, context.progress_row);
  clear_to_eol(console);
  go_to(console, kPassLabelColumn, context.progress_row);
  write_coloured(console, kWhite, context.direction + ": ");
  write_coloured(console, kLightRed,
                 context.direction == "Import" ? context.config.import_bulletin_name
                                               : context.config.export_bulletin_name);
  set_colour(console, kYellow);
}
