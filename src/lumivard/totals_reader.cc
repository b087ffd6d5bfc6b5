/*
 * Builds month records by peeling fixed phrases off the front of a string view. Each row's text
 * goes through read_totals_row, whose prefix decides whether it opens a record or completes the
 * last one, and parse_period_totals reads what follows the prefix. TotalsRows carries the state
 * from one row to the next, so rows must arrive in file order. The label functions then work on
 * finished records.
 */
#include "lumivard/totals_reader.h"

#include <utility>

namespace {

constexpr std::string_view kExport = "Export: ";
constexpr std::string_view kImport = "Import: ";

// Leaves `text` untouched on a mismatch, so read_totals_row can try the second prefix on the same
// view.
bool take(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix)
    return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The text up to `separator`, taken off the front with the separator.
std::optional<std::string_view> take_until(std::string_view& text, std::string_view separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos)
    return std::nullopt;
  std::string_view field = text.substr(0, at);
  text.remove_prefix(at + separator.size());
  return field;
}

// A count of digits with "," between groups, or nothing. Counts beyond
// what a 32-bit tally can hold do not occur; the bound only keeps the
// arithmetic safe.
std::optional<int64_t> parse_count(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  int64_t value = 0;
  bool digit_seen = false;
  for (char c : text) {
    if (c == ',' && digit_seen)
      continue;
    // The bound is tested before the multiplication, so `value` stays below about 10 * 2^50 and
    // cannot overflow. "4,030" runs 4, 40, 403, 4030; a text that starts with a comma is refused
    // here.
    if (c < '0' || c > '9' || value > (int64_t{1} << 50))
      return std::nullopt;
    value = value * 10 + (c - '0');
    digit_seen = true;
  }
  return value;
}

std::string_view without_blanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

PeriodTotals parse_period_totals(std::string_view text) {
  PeriodTotals totals;
  text = without_blanks(text);
  if (!take(text, "Total Messages "))
    return totals;
  // Each field is sought only when the one before it was found, so the last check covers all
  // three. What remains in `text` is the message count.
  const auto from = take_until(text, " through ");
  const auto through = from ? take_until(text, " in ") : std::nullopt;
  const auto conferences = through ? take_until(text, " conferences: ") : std::nullopt;
  if (!conferences)
    return totals;
  const auto conference_count = parse_count(*conferences);
  const auto messages = parse_count(text);
  if (!conference_count || !messages)
    return totals;
  // Filled in only once both counts have parsed, so a failure returns the untouched default
  // record.
  totals.known = true;
  totals.from = std::string(*from);
  totals.through = std::string(*through);
  totals.conferences = *conference_count;
  totals.messages = *messages;
  return totals;
}

void read_totals_row(TotalsRows& totals, std::string_view text) {
  std::string_view rest = text;
  const bool is_export = take(rest, kExport);
  if (!is_export && !take(rest, kImport))
    return;
  // An import row opens a record only when no export row is waiting for it. At the limit the flag
  // is cleared too, otherwise the import row of a dropped export would land in the last record
  // kept.
  const bool opens = is_export || !totals.export_open;
  if (opens && totals.months.size() >= kMaxMonths) {
    totals.export_open = false;
    return;
  }
  if (is_export) {
    totals.months.push_back({parse_period_totals(rest), {}});
    totals.export_open = true;
    return;
  }
  if (opens)
    totals.months.push_back({});
  // back() is valid here: either a record was just added, or export_open is set, which happens
  // only after a push_back.
  totals.months.back().imports = parse_period_totals(rest);
  totals.export_open = false;
}

std::vector<MonthTotals> read_month_totals(const CellGrid& grid) {
  TotalsRows totals;
  std::string text;
  for (int row = 0; row < row_count(grid); ++row) {
    assign_row_text(grid, row, text);
    read_totals_row(totals, text);
  }
  // A member of a local is not moved implicitly; without std::move the whole list would be copied.
  return std::move(totals.months);
}

std::string month_label(const MonthTotals& month) {
  const std::string& date = month.exports.known ? month.exports.from : month.imports.from;
  if (date.size() != 8)
    return date;
  // "12-01-26" gives "12-" and "26", so "12-26".
  return date.substr(0, 3) + date.substr(6, 2);
}

std::string month_name(std::string_view mm_yy) {
  static constexpr std::string_view kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto digit = [&](size_t i) { return mm_yy[i] >= '0' && mm_yy[i] <= '9'; };
  // The length test must come first, since `digit` indexes without a check.
  if (mm_yy.size() != 5 || mm_yy[2] != '-' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
    return std::string(mm_yy);
  const int month = (mm_yy[0] - '0') * 10 + (mm_yy[1] - '0');
  const int yy = (mm_yy[3] - '0') * 10 + (mm_yy[4] - '0');
  if (month < 1 || month > 12)
    return std::string(mm_yy);
  return std::string(kNames[month - 1]) + ' ' + std::to_string(yy >= 80 ? 1900 + yy : 2000 + yy);
}
