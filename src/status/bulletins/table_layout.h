// The layout of the framed two-column conference table that the Import and
// Export bulletins and the network bulletins share: the count column widths,
// the table heading, the bulletin width, the cells and the order of the rows,
// the centring of the heading and totals lines and the lines around the
// table. Every function takes its inputs as parameters, so that any list of
// conferences can be laid out, not only the ConferenceTable.
//
// Widths are measured on the visible text only; colour strings are put in
// between the measured pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/dates.h"
#include "platform/text_file.h"
#include "status/bulletins/style.h"

constexpr int kTodayMinWidth = 4;
constexpr int kTotalMinWidth = 5;
constexpr int kMaxBulletinWidth = 79;
constexpr int kMaxTodayIndent = 40;

// Column widths of a table: wT for today's counts, wTot for the totals.
struct TableWidths {
  int today = kTodayMinWidth;
  int total = kTotalMinWidth;
};

// The length of the grouped text of `largest`, raised to `minimum`.
int count_column_width(int32_t largest, int minimum);

// `column_header` with a "Total" column after each "Today" column, placed so
// that it ends where a total of `total_width` characters ends. 75 characters
// for a total width of 5, one more for each extra character, at most 79.
std::string table_heading(std::string_view column_header, int total_width);

// The bulletin width W: the heading's length + 1, or the month totals text's
// length + 2 when the text is longer than that; at most 79.
int table_bulletin_width(size_t heading_length, size_t totals_length);

// Shortens both rules to at most `width` characters; never lengthens them.
void cut_rules(BulletinStyle& style, int width);

// (width - length) div 2, or 0 when that is not positive: the spaces that
// centre a text of `length` characters in `width` columns.
int centring_indent(int width, size_t length);

// One conference as a cell shows it. The texts are the grouped counts;
// `month_count` chooses the colour of the total.
struct TableCell {
  std::string_view name;
  std::string_view today_text;
  std::string_view month_text;
  int32_t month_count = 0;
};

// A table row is a space, the left cell and, except in the last row of an
// odd count, the right cell. Each cell builder appends its cell to `row` and
// leaves today_colour and count_colour set for it. With `mail_today` false
// the today column shows dots in Blue instead of the counts.
void format_left_cell(std::string& row, BulletinStyle& style, const TableCell& cell,
                      bool mail_today, TableWidths widths);
void format_right_cell(std::string& row, BulletinStyle& style, const TableCell& cell,
                       bool mail_today, TableWidths widths);

// The row order for `entries` conferences (1-based, in their sorted order):
// the left column lists 1..s and the right column s+1..entries, both top to
// bottom, where s = entries - entries div 2 is also the number of rows.
struct TableRowEntries {
  int left = 0;
  int right = 0;  // 0: the row has no right cell
};
int table_row_count(int entries);
TableRowEntries table_row_entries(int entries, int row);

// The heading text H and the month totals text T as they are measured.
std::string status_heading_text(std::string_view network_name, std::string_view direction,
                                const RunClock& clock);
std::string month_totals_text(std::string_view log_start_date, std::string_view current_date,
                              std::string_view conference_count, std::string_view month_sum_text);

// The indent, at most 40 spaces, that centres the today totals line in the
// current width of double_rule.
int centre_today_totals(const BulletinStyle& style, std::string_view direction,
                        std::string_view run_date, std::string_view active_count_text,
                        std::string_view today_sum_text);

// The lines of a table bulletin other than its rules, rows and first and last
// lines; each ends with CR LF.
void write_status_heading_line(TextWriter& out, const BulletinStyle& style, int indent,
                               std::string_view network_name, std::string_view direction,
                               const RunClock& clock);
void write_today_totals_line(TextWriter& out, const BulletinStyle& style, int indent,
                             std::string_view direction, std::string_view run_date,
                             std::string_view active_count_text, std::string_view today_sum_text);
void write_month_totals_line(TextWriter& out, const BulletinStyle& style, int indent,
                             std::string_view log_start_date, std::string_view current_date,
                             std::string_view conference_count, std::string_view month_sum_text);
// A colour string and a text as one line (the rules and the table heading).
void write_coloured_line(TextWriter& out, std::string_view colour, std::string_view text);
