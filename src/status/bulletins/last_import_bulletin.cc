#include "status/bulletins/last_import_bulletin.h"

#include <string>

#include "platform/files.h"
#include "status/bulletins/style.h"
#include "status/bulletins/table_layout.h"
#include "status/error_records.h"
#include "status/log/conference_table.h"
#include "status/run_context.h"

namespace {

// The width is the plain month totals text and five columns more.
constexpr int kExtraWidth = 5;
// The month totals line starts with two spaces; the credit line's rule run
// before its parenthesis is one shorter.
constexpr int kTotalsLeadIn = 2;
constexpr int kCreditOffset = kTotalsLeadIn - 1;

// Makes the rule exactly `width` characters long: cut, or lengthened by
// repeating its first character.
void fit_rule(std::string& rule, size_t width) {
  if (rule.size() > width)
    rule.resize(width);
  if (!rule.empty() && rule.size() < width)
    rule.append(width - rule.size(), rule.front());
}

}  // namespace

void write_last_import_bulletin(RunContext& context, TextWriter& out) {
  const StatusConfig& config = context.config;
  ConferenceTable& table = context.table;
  LogScanner& scanner = context.scanner;
  BulletinStyle& style = context.style;

  // Without a time from the log the bulletin shows the run's time, for the
  // rest of the run as well.
  if (scanner.last_import_time.empty())
    scanner.last_import_time = context.clock.run_time;
  if (create_file(out, config.last_import_bulletin_path) != 0) {
    set_error_message(context, "Error opening " + config.last_import_bulletin_path);
    terminate(context);
  }

  sum_month_counts(table, scanner.current_date, context.clock.run_date);
  const std::string month_sum_text = table.total_text;
  const std::string conference_count = std::to_string(table.highest_slot);
  // The width is measured on the month total without separators.
  const std::string plain_totals =
      month_totals_text(scanner.log_start_date, scanner.current_date, conference_count,
                        std::to_string(table.month_total));
  const int width = static_cast<int>(plain_totals.size()) + kExtraWidth;
  fit_rule(style.double_rule, static_cast<size_t>(width));

  const int margin = centring_indent(kMaxBulletinWidth, static_cast<size_t>(width));
  const std::string heading = "The Last " + config.network_name + " Import Mail was " +
                              scanner.current_date + " at " + scanner.last_import_time;
  const int heading_indent = centring_indent(width, heading.size());

  sum_today_counts(table);
  const std::string today_sum_text = table.total_text;
  const std::string active_count_text = table.conference_count_text;
  // Centred as if the line showed the table's conference count.
  const std::string today_totals =
      "Total Messages Imported in " + conference_count + " conferences: " + today_sum_text;
  const int today_indent = centring_indent(width, today_totals.size());

  write_spaces(out, margin);
  write_system_name_rule(out, style, config.system_name);

  write_spaces(out, margin);
  write_text(out, style.colour[White]);
  write_spaces(out, heading_indent);
  write_texts(out, "The Last ", config.network_name, " ", context.direction, " Mail was ",
              style.colour[Yellow], scanner.last_import_date, style.colour[White], " at ",
              style.colour[Cyan]);
  write_line(out, scanner.last_import_time);

  write_spaces(out, margin);
  write_text(out, style.colour[Magenta]);
  write_spaces(out, today_indent);
  write_texts(out, "Total Messages ", context.direction, "ed in ", style.colour[Red],
              active_count_text, style.colour[Magenta], " conferences: ", style.colour[Green]);
  write_line(out, today_sum_text);

  write_spaces(out, margin);
  write_text(out, style.colour[White]);
  write_spaces(out, kTotalsLeadIn);
  write_texts(out, "Total Messages ", style.colour[Yellow], scanner.log_start_date,
              style.colour[White], " through ", style.colour[Yellow], scanner.last_import_date,
              style.colour[White], " in ", style.colour[Cyan], conference_count,
              style.colour[White], " conferences: ", style.colour[Red]);
  write_line(out, month_sum_text);

  write_spaces(out, margin);
  write_credit_line(out, style, kCreditOffset);
}
