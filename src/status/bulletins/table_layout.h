// The framed-table bulletin that the Import and Export bulletins and the
// network bulletins share: a system-name rule line, a heading that names the
// network, the direction and the run's date and time, the conference table
// in two columns between rules, the totals of today (only with mail today)
// and of the log period, and the credit line. In ASCII:
//
//   =============================(Lighthouse Cove)==============================
//         MetroNet Network Mail Import Status: Thursday, 12-21-95, 07:45p
//   ============================================================================
//    Conference             Today  Total    Conference             Today  Total
//   ----------------------------------------------------------------------------
//    Announcements..........    3    999    Ham Radio..............    0     45
//    Cooking................    7  3,999    Programming............   15  1,200
//    general................    0  4,000
//   ============================================================================
//              Total Messages Imported 12-21-95 in 3 conferences: 25
//        Total Messages 12-01-95 through 12-21-95 in 5 conferences: 10,243
//   ====(Vantole v3-B)==========================================================
//
// Widths are measured on the visible text only: each line is one list of
// pieces (colour string, text) that is measured and written alike.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/dates.h"
#include "common/mail_log.h"
#include "platform/text_file.h"
#include "status/bulletins/style.h"
#include "status/log/conference_table.h"

constexpr int kTodayMinWidth = 4;
constexpr int kTotalMinWidth = 5;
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

// (width - length) div 2, or 0 when that is not positive: the spaces that
// centre a text of `length` characters in `width` columns.
int centring_indent(int width, size_t length);

// The row order for `entries` conferences (1-based, in their sorted order):
// the left column lists 1..s and the right column s+1..entries, both top to
// bottom, where s = entries - entries div 2 is also the number of rows.
struct TableRowEntries {
  int left = 0;
  int right = 0;  // 0: the row has no right cell
};
int table_row_count(int entries);
TableRowEntries table_row_entries(int entries, int row);

// One table row: a space, the cell of `left` and, unless `right` is null
// (the last row of an odd count), the cell of `right`. A cell is the name and
// its dots, today's count and the month's total, coloured by that total.
// Without `mail_today` the today column shows dots in Blue.
void write_table_row(TextWriter& out, const BulletinStyle& style, TableWidths widths,
                     bool mail_today, const ConferenceCounts& left, const ConferenceCounts* right);

// What a table bulletin's heading and totals lines name.
struct TableBulletinText {
  std::string_view system_name;
  std::string_view network_name;
  Direction direction = Direction::kImport;
  RunClock clock;
  std::string_view log_start_date;
  std::string_view period_end;  // the date the month totals run through
};

// The month totals line of a table bulletin, before its centring spaces:
// "Total Messages " + the period's first date + " through " + its last
// date + " in " + the conferences + " conferences: " + the grouped total,
// each in its colour. The texts must outlive the pieces.
struct MonthTotalsLine {
  std::string_view start_date;
  std::string_view end_date;
  std::string_view conference_count;  // decimal
  std::string_view month_sum;         // grouped in thousands
};
std::array<Piece, 8> month_totals_pieces(const BulletinStyle& style, const MonthTotalsLine& line);

// Writes the bulletin of `entries`, in their order, with the column widths
// `widths`. The rules are cut to the bulletin's width, but only ever cut:
// `rule_width` is their width before this bulletin (kFullRuleWidth for the
// first of a pass). Returns their width after it, which is the bulletin's.
int write_table_bulletin(TextWriter& out, const BulletinStyle& style, int rule_width,
                         const TableBulletinText& text, TableWidths widths,
                         std::span<const ConferenceCounts> entries);
