#include "status/bulletins/table_layout.h"

#include <algorithm>

namespace {

constexpr size_t kMaxHeadingLength = 79;
// A name and its dots fill 27 columns less the today column's width.
constexpr int kNameColumns = 27;
// A left cell's total with its trailing spaces fills at least 9 columns.
constexpr size_t kLeftTotalColumns = 9;

void append_filled(std::string& row, char filler, size_t count) {
  row.append(count, filler);
}

// The cell of one conference: White, the name, Blue, its dots and a space,
// today_colour, the today text, two spaces, count_colour, the total text.
void format_cell(std::string& row, BulletinStyle& style, const TableCell& cell, bool mail_today,
                 TableWidths widths, bool left) {
  const char filler = mail_today ? ' ' : '.';
  style.today_colour = style.colour[mail_today ? Green : Blue];
  count_colour_for(style, cell.month_count);

  row += style.colour[White];
  row += cell.name;
  row += style.colour[Blue];
  const int dots = kNameColumns - (static_cast<int>(cell.name.size()) + widths.today);
  if (dots > 0)
    append_filled(row, '.', static_cast<size_t>(dots));
  row += ' ';

  row += style.today_colour;
  const std::string_view today = mail_today ? cell.today_text : std::string_view(".");
  const size_t today_width = static_cast<size_t>(std::max(widths.today, 0));
  if (today.size() < today_width)
    append_filled(row, filler, today_width - today.size());
  row += today;
  row += "  ";

  row += style.count_colour;
  const size_t total_width = static_cast<size_t>(std::max(widths.total, 0));
  size_t total_length = cell.month_text.size();
  if (total_length < total_width) {
    append_filled(row, ' ', total_width - total_length);
    total_length = total_width;
  }
  row += cell.month_text;
  if (left)
    append_filled(row, ' ',
                  total_length < kLeftTotalColumns ? kLeftTotalColumns - total_length : 1);
}

}  // namespace

int count_column_width(int32_t largest, int minimum) {
  return std::max(static_cast<int>(group_thousands(largest).size()), minimum);
}

std::string table_heading(std::string_view column_header, int total_width) {
  std::string heading(column_header.substr(0, kMaxHeadingLength));
  // "Total" goes in before column wTot + 27 and again at the end, in place
  // of the twelve characters from column wTot + 66 on.
  const size_t insert_at =
      std::min(heading.size(), static_cast<size_t>(std::max(total_width + 26, 0)));
  heading.insert(insert_at, "Total");
  heading.resize(std::min(heading.size(), kMaxHeadingLength));
  const size_t delete_at = static_cast<size_t>(std::max(total_width + 65, 0));
  if (delete_at < heading.size())
    heading.erase(delete_at, 12);
  heading += "Total";
  heading.resize(std::min(heading.size(), kMaxHeadingLength));
  return heading;
}

int table_bulletin_width(size_t heading_length, size_t totals_length) {
  size_t width = heading_length + 1;
  if (width < totals_length)
    width = totals_length + 2;
  return static_cast<int>(std::min(width, static_cast<size_t>(kMaxBulletinWidth)));
}

void cut_rules(BulletinStyle& style, int width) {
  const size_t keep = static_cast<size_t>(std::max(width, 0));
  if (style.double_rule.size() > keep)
    style.double_rule.resize(keep);
  if (style.single_rule.size() > keep)
    style.single_rule.resize(keep);
}

int centring_indent(int width, size_t length) {
  const int64_t free = static_cast<int64_t>(width) - static_cast<int64_t>(length);
  return free > 0 ? static_cast<int>(free / 2) : 0;
}

void format_left_cell(std::string& row, BulletinStyle& style, const TableCell& cell,
                      bool mail_today, TableWidths widths) {
  format_cell(row, style, cell, mail_today, widths, true);
}

void format_right_cell(std::string& row, BulletinStyle& style, const TableCell& cell,
                       bool mail_today, TableWidths widths) {
  format_cell(row, style, cell, mail_today, widths, false);
}

int table_row_count(int entries) {
  return entries > 0 ? entries - entries / 2 : 0;
}

TableRowEntries table_row_entries(int entries, int row) {
  const int half = entries / 2;
  const int rows = entries - half;
  TableRowEntries result;
  if (row < 1 || row > rows)
    return result;
  result.left = row;
  if (row <= half)
    result.right = rows + row;
  return result;
}

std::string status_heading_text(std::string_view network_name, std::string_view direction,
                                const RunClock& clock) {
  std::string text(network_name);
  text += " Network Mail ";
  text += direction;
  text += " Status: ";
  text += clock.run_weekday;
  text += ", ";
  text += clock.run_date;
  text += ", ";
  text += clock.run_time;
  return text;
}

std::string month_totals_text(std::string_view log_start_date, std::string_view current_date,
                              std::string_view conference_count, std::string_view month_sum_text) {
  std::string text("Total Messages ");
  text += log_start_date;
  text += " through ";
  text += current_date;
  text += " in ";
  text += conference_count;
  text += " conferences: ";
  text += month_sum_text;
  return text;
}

int centre_today_totals(const BulletinStyle& style, std::string_view direction,
                        std::string_view run_date, std::string_view active_count_text,
                        std::string_view today_sum_text) {
  const size_t length = std::string_view("Total Messages ").size() + direction.size() +
                        std::string_view("ed ").size() + run_date.size() +
                        std::string_view(" in ").size() + active_count_text.size() +
                        std::string_view(" conferences: ").size() + today_sum_text.size();
  const int width = static_cast<int>(std::min<size_t>(style.double_rule.size(), kMaxBulletinWidth));
  return std::min(centring_indent(width, length), kMaxTodayIndent);
}

void write_status_heading_line(TextWriter& out, const BulletinStyle& style, int indent,
                               std::string_view network_name, std::string_view direction,
                               const RunClock& clock) {
  write_spaces(out, indent);
  write_texts(out, style.colour[White], network_name, " Network Mail ", direction,
              " Status: ", style.colour[Cyan], clock.run_weekday, ", ", style.colour[Yellow],
              clock.run_date, style.colour[White], ", ", style.colour[Cyan]);
  write_line(out, clock.run_time);
}

void write_today_totals_line(TextWriter& out, const BulletinStyle& style, int indent,
                             std::string_view direction, std::string_view run_date,
                             std::string_view active_count_text, std::string_view today_sum_text) {
  write_spaces(out, indent);
  write_texts(out, style.colour[Magenta], "Total Messages ", direction, "ed ", style.colour[White],
              run_date, style.colour[Magenta], " in ", style.colour[Red], active_count_text,
              style.colour[Magenta], " conferences: ", style.colour[Yellow]);
  write_line(out, today_sum_text);
}

void write_month_totals_line(TextWriter& out, const BulletinStyle& style, int indent,
                             std::string_view log_start_date, std::string_view current_date,
                             std::string_view conference_count, std::string_view month_sum_text) {
  write_spaces(out, indent);
  write_texts(out, style.colour[White], "Total Messages ", style.colour[Yellow], log_start_date,
              style.colour[White], " through ", style.colour[Yellow], current_date,
              style.colour[White], " in ", style.colour[Cyan], conference_count,
              style.colour[White], " conferences: ", style.colour[Red]);
  write_line(out, month_sum_text);
}

void write_coloured_line(TextWriter& out, std::string_view colour, std::string_view text) {
  write_text(out, colour);
  write_line(out, text);
}
