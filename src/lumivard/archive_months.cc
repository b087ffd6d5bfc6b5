/*
 * Recognises month archives by file name, works out which month one holds, and turns month labels
 * into keys that sort by time as plain strings.
 */
#include "lumivard/archive_months.h"

#include "platform/ascii.h"

bool is_archive_name(std::string_view path) {
  return path.size() >= 4 && equal_ignoring_case(path.substr(path.size() - 4), ".ZIP");
}

std::string archive_month(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() != 12 || !equal_ignoring_case(name.substr(0, 2), "VT") ||
      name.substr(2, 6).find_first_not_of("0123456789") != std::string_view::npos ||
      !is_archive_name(name))
    return {};
  // The two day digits are skipped: they must be digits, but their value is not checked.
  int month = (name[2] - '0') * 10 + (name[3] - '0');
  int year = (name[6] - '0') * 10 + (name[7] - '0');
  if (month < 1 || month > 12)
    return {};
  // January steps back to December of the year before, and adding 99 modulo 100 keeps year 00 from
  // going negative: VT010100.ZIP gives "12-99".
  if (--month == 0) {
    month = 12;
    year = (year + 99) % 100;
  }
  std::string label = "00-00";
  label[0] = static_cast<char>('0' + month / 10);
  label[1] = static_cast<char>('0' + month % 10);
  label[3] = static_cast<char>('0' + year / 10);
  label[4] = static_cast<char>('0' + year % 10);
  return label;
}

std::string month_sort_key(std::string_view month) {
  if (month.size() != 5)
    return "9999" + std::string(month);
  const int yy = (month[3] - '0') * 10 + (month[4] - '0');
  // Years 80 to 99 count as 19yy, the rest as 20yy, so "12-99" becomes "199912" and sorts before
  // "01-00", "200001".
  return std::to_string(yy >= 80 ? 1900 + yy : 2000 + yy) + std::string(month.substr(0, 2));
}
