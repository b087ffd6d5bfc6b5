/*
 * Lays out and writes one framed conference table. write_table_bulletin builds the heading and
 * month totals first, because their lengths decide the width to which the rules are cut and within
 * which the other lines are centred; only then does it write, top to bottom. Column positions are
 * shared knowledge: table_heading places its "Total" words where write_cell puts the figures, so
 * the constants here and the cell layout have to change together. The width returned is meant to
 * be passed in as the next bulletin's rule_width.
 */
#include "status/bulletins/table_layout.h"

#include <algorithm>
#include <vector>

#include "platform/ascii.h"

namespace {

using enum ColourSlot;

constexpr size_t kMaxHeadingLength = 79;
// "Total" goes in before column wTot + 27 and again at the end, in place of
// the twelve characters from column wTot + 66 on.
constexpr int kFirstTotalBefore = 27;
constexpr int kSecondTotalFrom = 66;
constexpr size_t kReplacedByTotal = 12;
// A name and its dots fill 27 columns less the today column's width.
constexpr int kNameColumns = 27;
// A left cell's total with its trailing spaces fills at least 9 columns.
constexpr size_t kLeftTotalColumns = 9;

constexpr std::string_view kDots = "........................................";

// `count` characters of `filler` (a space or a dot), none when not positive.
std::string_view run_of(char filler, int count) {
  // The clamp stops a negative count from turning into a huge size_t, for which substr would
  // return the whole string.
  return filler == '.' ? kDots.substr(0, static_cast<size_t>(std::clamp(count, 0, 40)))
                       : spaces(count);
}

// The name as a bulletin shows it: a control byte (0x00-0x1F, 0x7F) is "?",
// so that a name from the log cannot move the cursor or clear the screen of
// a caller's terminal; every other byte stays as it is.
std::string shown_name(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (is_control_byte(c))
      c = '?';
  }
  return shown;
}

// Writes one cell: White, the name, Blue, its dots and a space, the today
// colour, the today text, two spaces, the count colour, the total.
void write_cell(TextWriter& out, const BulletinStyle& style, TableWidths widths, bool mail_today,
                const ConferenceCounts& entry, bool left) {
  // Without mail today the column becomes dots: for a width of 4, three filler dots and this one.
  const std::string today = mail_today ? group_thousands(entry.today_count) : ".";
  const std::string total = group_thousands(entry.month_count);
  const std::string name = shown_name(entry.name);
  const char filler = mail_today ? ' ' : '.';
  // The raw name's length serves here because shown_name replaces byte for byte. "Announcements"
  // with a today width of 4 gets 27 - (13 + 4) = 10 dots; a name that fills the space gets none
  // and pushes the rest of the cell right.
  const int dots = kNameColumns - (static_cast<int>(entry.name.size()) + widths.today);
  const int today_fill = widths.today - static_cast<int>(today.size());
  const int total_fill = widths.total - static_cast<int>(total.size());
  const size_t total_length = std::max(total.size(), static_cast<size_t>(widths.total));
  // Keeps the right cell's start fixed while the totals grow: a 5-character total gets 4 spaces, a
  // 6-character one 3. From 9 characters on, one space still separates the cells.
  const int trailing =
      !left ? 0
            : static_cast<int>(total_length < kLeftTotalColumns ? kLeftTotalColumns - total_length
                                                                : 1);
  // The pieces only view today, total and name, so those strings must be named locals that outlast
  // the loop. An empty colour continues the previous one, which is how the total takes the count
  // colour set before its padding.
  for (const Piece& piece :
       {Piece{style.colour[White], name}, Piece{style.colour[Blue], run_of('.', dots)},
        Piece{{}, " "}, Piece{style.colour[mail_today ? Green : Blue], run_of(filler, today_fill)},
        Piece{{}, today}, Piece{{}, "  "},
        Piece{style.colour[count_colour(entry.month_count)], spaces(total_fill)}, Piece{{}, total},
        Piece{{}, spaces(trailing)}}) {
    write_text(out, piece.colour);
    write_text(out, piece.text);
  }
}

}  // namespace

int count_column_width(int32_t largest, int minimum) {
  return std::max(static_cast<int>(group_thousands(largest).size()), minimum);
}

std::string table_heading(std::string_view column_header, int total_width) {
  std::string heading(column_header.substr(0, kMaxHeadingLength));
  // For a total width of 5 the word goes in at index 31, the column where write_cell starts a
  // 5-character total. Each extra character moves it one to the right, so heading and figures end
  // together.
  const size_t insert_at = std::min(
      heading.size(), static_cast<size_t>(std::max(total_width + kFirstTotalBefore - 1, 0)));
  heading.insert(insert_at, "Total");
  heading.resize(std::min(heading.size(), kMaxHeadingLength));
  // Must be worked out against the heading with the first "Total" already in it. For a width of 5
  // everything from index 70 is dropped, and the appended word brings the length to 75.
  const size_t delete_at = static_cast<size_t>(std::max(total_width + kSecondTotalFrom - 1, 0));
  if (delete_at < heading.size())
    heading.erase(delete_at, kReplacedByTotal);
  heading += "Total";
  heading.resize(std::min(heading.size(), kMaxHeadingLength));
  return heading;
}

int table_bulletin_width(size_t heading_length, size_t totals_length) {
  size_t width = heading_length + 1;
  // A heading of 75 gives 76, enough for a totals text of up to 76; one of 77 raises the width to
  // 79.
  if (width < totals_length)
    width = totals_length + 2;
  return static_cast<int>(std::min(width, static_cast<size_t>(kFullRuleWidth)));
}

int centring_indent(int width, size_t length) {
  // Signed arithmetic lets a text longer than the width give a negative number instead of wrapping
  // round.
  const int64_t free = static_cast<int64_t>(width) - static_cast<int64_t>(length);
  return free > 0 ? static_cast<int>(free / 2) : 0;
}

int table_row_count(int entries) {
  return entries > 0 ? entries - entries / 2 : 0;
}

// Five entries make three rows: 1 with 4, 2 with 5, and 3 alone. A row outside the table returns 0
// for both sides, which must not be used as an index.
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

void write_table_row(TextWriter& out, const BulletinStyle& style, TableWidths widths,
                     bool mail_today, const ConferenceCounts& left, const ConferenceCounts* right) {
  write_text(out, " ");
  write_cell(out, style, widths, mail_today, left, true);
  if (right != nullptr)
    write_cell(out, style, widths, mail_today, *right, false);
  write_line(out);
}

// Returns an array, since a returned initializer_list would refer to storage that is already gone.
std::array<Piece, 8> month_totals_pieces(const BulletinStyle& style, const MonthTotalsLine& line) {
  return {{{style.colour[White], "Total Messages "},
           {style.colour[Yellow], line.start_date},
           {style.colour[White], " through "},
           {style.colour[Yellow], line.end_date},
           {style.colour[White], " in "},
           {style.colour[Cyan], line.conference_count},
           {style.colour[White], " conferences: "},
           {style.colour[Red], line.month_sum}}};
}

int write_table_bulletin(TextWriter& out, const BulletinStyle& style, int rule_width,
                         const TableBulletinText& text, TableWidths widths,
                         std::span<const ConferenceCounts> entries) {
  const std::string_view direction = direction_text(text.direction);
  const RunClock& clock = text.clock;
  const std::string heading = table_heading(style.column_header, widths.total);
  const std::string month_sum_text = group_thousands(month_sum(entries));
  const std::string conference_count = std::to_string(entries.size());
  const TodaySum today = today_sum(entries);
  const bool mail_today = today.total > 0;

  const Pieces status_heading = {{style.colour[White], text.network_name},
                                 {{}, " Network Mail "},
                                 {{}, direction},
                                 {{}, " Status: "},
                                 {style.colour[Cyan], clock.run_weekday},
                                 {{}, ", "},
                                 {style.colour[Yellow], clock.run_date},
                                 {style.colour[White], ", "},
                                 {style.colour[Cyan], clock.run_time}};
  const std::array<Piece, 8> month_totals = month_totals_pieces(
      style, {text.log_start_date, text.period_end, conference_count, month_sum_text});

  // Taking the smaller value makes the width shrink only: after a bulletin of 76, one that would
  // need 79 is still framed at 76.
  const int width =
      std::min(rule_width, table_bulletin_width(heading.size(), visible_length(month_totals)));
  const std::string_view double_rule = rule_run(style.double_rule, width);
  const std::string_view single_rule = rule_run(style.single_rule, width);
  const int totals_indent = centring_indent(width, visible_length(month_totals));

  write_system_name_rule(out, style, width, text.system_name);
  write_text(out, spaces(centring_indent(width, visible_length(status_heading))));
  write_pieces_line(out, status_heading);
  write_pieces_line(out, {{style.colour[Green], double_rule}});
  write_pieces_line(out, {{style.colour[Magenta], heading}});
  write_pieces_line(out, {{style.colour[Green], single_rule}});
  const int rows = table_row_count(static_cast<int>(entries.size()));
  for (int r = 1; r <= rows; ++r) {
    const TableRowEntries row = table_row_entries(static_cast<int>(entries.size()), r);
    write_table_row(out, style, widths, mail_today, entries[static_cast<size_t>(row.left - 1)],
                    row.right != 0 ? &entries[static_cast<size_t>(row.right - 1)] : nullptr);
  }
  write_pieces_line(out, {{style.colour[Green], double_rule}});
  if (mail_today) {
    const std::string today_sum_text = group_thousands(today.total);
    const std::string active = std::to_string(today.active_conferences);
    const Pieces today_totals = {{style.colour[Magenta], "Total Messages "},
                                 {{}, direction},
                                 {{}, "ed "},
                                 {style.colour[White], clock.run_date},
                                 {style.colour[Magenta], " in "},
                                 {style.colour[Red], active},
                                 {style.colour[Magenta], " conferences: "},
                                 {style.colour[Yellow], today_sum_text}};
    write_text(out, spaces(std::min(centring_indent(width, visible_length(today_totals)),
                                    kMaxTodayIndent)));
    write_pieces_line(out, today_totals);
  }
  write_text(out, spaces(totals_indent));
  write_pieces_line(out, month_totals);
  // One less than the indent leaves room for the parenthesis, so the credit text starts in the
  // same column as the month totals. Width 76 and a 65-character text give indent 5, hence 4 rule
  // characters.
  write_credit_line(out, style, width, totals_indent - 1);
  return width;
}
