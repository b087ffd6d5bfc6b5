// The texts in which dates, times and counts are shown, and the upper-casing
// rule used for configuration values and log lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

struct RunClock {
  std::string run_date;     // MM-DD-YY
  std::string run_weekday;  // "Sunday" .. "Saturday"
  std::string run_time;     // HH:MM on the 12-hour clock, then "a" or "p"
};

// ASCII a..z to A..Z; every other byte (code page 437 letters too) unchanged.
std::string upper_case(std::string_view text);
void upper_case_in_place(std::string& text);

// The run's date, weekday and time from the host clock (read once).
RunClock read_clock();
RunClock clock_texts(const LocalTime& time);

// HH:MM:SS on the 24-hour clock, each field two digits.
std::string time_text_hms(const LocalTime& time);

// The decimal text with "," between groups of three digits. Every digit is
// kept, and a leading minus sign stays in front, ungrouped: "-1234" gives
// "-1,234".
std::string group_thousands(std::string_view decimal);
std::string group_thousands(int64_t value);
