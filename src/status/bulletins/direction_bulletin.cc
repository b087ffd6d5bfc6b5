/*
 * Writes a bulletin in one of two forms: a table of conferences whose count columns fit the
 * largest figures, or a short centred notice that there were no entries. The table form gathers
 * the rows and widths and leaves the layout to write_table_bulletin; the notice works out its
 * width and indents first and then writes line by line.
 */
#include "status/bulletins/direction_bulletin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "status/banner.h"

namespace {

using enum ColourSlot;

// The no-entries bulletin is at least this wide and centred on 79 columns.
constexpr int kNoEntriesMinWidth = 48;
// The width its inner indent is measured for: " ......... No Entries
// Found! ........." with its leading space.
constexpr int kNoEntriesLineLength = 38;

}  // namespace

int write_direction_bulletin(TextWriter& out, ConferenceTable& table, const BulletinStyle& style,
                             const TableBulletinText& text) {
  // Sorting comes before the counts are taken from the table, and the caller's table stays sorted
  // afterwards.
  sort_table(table);
  const std::vector<ConferenceCounts> entries = table_counts(table);
  int32_t largest_today = 0;
  int32_t largest_month = 0;
  for (const ConferenceCounts& entry : entries) {
    largest_today = std::max(largest_today, entry.today_count);
    largest_month = std::max(largest_month, entry.month_count);
  }
  // Today's and the month's columns are measured apart, each for its own largest count; an empty
  // table measures both for 0.
  const TableWidths widths{count_column_width(largest_today, kTodayMinWidth),
                           count_column_width(largest_month, kTotalMinWidth)};
  return write_table_bulletin(out, style, kFullRuleWidth, text, widths, entries);
}

void write_no_entries_bulletin(TextWriter& out, const BulletinStyle& style,
                               std::string_view system_name, std::string_view network_name,
                               const RunClock& clock) {
  const Pieces heading = {{{}, network_name},
                          {{}, " Network Mail Status: "},
                          {style.colour[Cyan], clock.run_weekday},
                          {{}, ", "},
                          {style.colour[Magenta], clock.run_date}};
  // A heading of up to 46 characters keeps the minimum of 48, while one of 60 widens the notice to
  // 62. The rules and the indents below follow this width.
  const int width = std::max(static_cast<int>(visible_length(heading)) + 2, kNoEntriesMinWidth);
  // The margin places the whole notice on the full line; the other two indents count from the
  // notice's own left edge, so they are written after the margin.
  const std::string_view margin = spaces(centring_indent(kFullRuleWidth, width));
  const int heading_indent = centring_indent(width, visible_length(heading));
  const int inner_indent = centring_indent(width, kNoEntriesLineLength);

  write_text(out, margin);
  write_system_name_rule(out, style, width, system_name);
  // Heading pieces with an empty colour take the one in force: the network name shows in the
  // colour set here, the comma in the weekday's.
  write_texts(out, style.colour[White], margin, spaces(heading_indent));
  write_pieces_line(out, heading);
  write_texts(out, style.colour[Green], margin);
  write_pieces_line(out, {{{}, rule_run(style.single_rule, width)}});
  // The pieces below make 10 + 17 + 10 = 37 characters, 38 with the leading space counted in
  // kNoEntriesLineLength; new wording needs a new constant.
  write_texts(out, style.colour[Blue], margin, spaces(inner_indent));
  write_pieces_line(out, {{{}, "......... "},
                          {style.colour[Magenta], "No Entries Found!"},
                          {style.colour[Blue], " ........."}});
  write_text(out, margin);
  write_credit_line(out, style, width, 1);
}
