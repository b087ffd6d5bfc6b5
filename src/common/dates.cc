/*
 * Turns a clock reading into the short texts the programs show, and puts commas into counts.
 * read_clock reads the local time and passes it to clock_texts, which pads its fields through
 * two_digits; the integer form of group_thousands passes its decimal text to the string form.
 */
#include "common/dates.h"

#include <array>

#include "platform/ascii.h"

namespace {

const std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// Two decimal digits, with a leading "0" below 10.
std::string two_digits(int value) {
  std::string text = std::to_string(value);
  if (text.size() < 2)
    text.insert(0, "0");
  return text;
}

}  // namespace

std::string upper_case(std::string_view text) {
  std::string result(text);
  upper_case_in_place(result);
  return result;
}

void upper_case_in_place(std::string& text) {
  for (char& c : text)
    c = ascii_upper(c);
}

RunClock clock_texts(const LocalTime& time) {
  RunClock clock;
  std::string year = std::to_string(time.year);
  // A year of four or more digits gives its third and fourth, so 1995 becomes "95"; a shorter one
  // is padded, so 5 becomes "05".
  year = year.size() >= 4 ? year.substr(2, 2) : two_digits(time.year % 100);
  clock.run_date = two_digits(time.month) + "-" + two_digits(time.day) + "-" + year;
  clock.run_weekday = kDayNames[static_cast<size_t>(time.weekday) % kDayNames.size()];
  int hour = time.hour;
  const char* suffix = "a";
  // Hour 12 stays 12 with "p" and 13 becomes 01; hour 0 is not changed, so a quarter past midnight
  // reads "00:15a".
  if (hour > 11) {
    suffix = "p";
    if (hour > 12)
      hour -= 12;
  }
  clock.run_time = two_digits(hour) + ":" + two_digits(time.minute) + suffix;
  return clock;
}

std::string time_text_hms(const LocalTime& time) {
  return two_digits(time.hour) + ":" + two_digits(time.minute) + ":" + two_digits(time.second);
}

RunClock read_clock() {
  return clock_texts(read_local_time());
}

std::string group_thousands(std::string_view decimal) {
  std::string_view sign;
  // The sign comes off before digits are counted; left in, "-123" would become "-,123".
  if (!decimal.empty() && decimal[0] == '-') {
    sign = decimal.substr(0, 1);
    decimal.remove_prefix(1);
  }
  std::string grouped(sign);
  grouped.reserve(sign.size() + decimal.size() + decimal.size() / 3);
  for (size_t i = 0; i < decimal.size(); ++i) {
    // In "1234567" commas go in where 6 and 3 digits remain.
    if (i > 0 && (decimal.size() - i) % 3 == 0)
      grouped += ',';
    grouped += decimal[i];
  }
  return grouped;
}

std::string group_thousands(int64_t value) {
  return group_thousands(std::to_string(value));
}
