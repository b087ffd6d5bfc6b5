/*
 * Checks the text forms of numbers, letters and clock times against tables of inputs and expected
 * results. The formatting of the clock is tested on times built by hand, so those cases do not
 * depend on the day of the run. Reading the host's clock is tested through a small separate
 * program started with a faked time.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

TEST(GroupThousands, CommasBetweenGroupsOfThreeDigits) {
  struct Case {
    const char* input;
    const char* grouped;
  };
  // Groups are counted from the right, so 1234567 splits as 1, 234, 567. A sign must not count as
  // a digit, or "-123" would become "-,123".
  const Case cases[] = {
      {"7", "7"},
      {"999", "999"},
      {"1000", "1,000"},
      {"1234567", "1,234,567"},
      {"123456789", "123,456,789"},
      {"1234567890", "1,234,567,890"},  // every digit kept
      {"2147483647", "2,147,483,647"},
      {"-1234", "-1,234"},  // the sign is not a digit
      {"-123", "-123"},
      {"0", "0"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(group_thousands(c.input), c.grouped) << c.input;
  // The braces pick the overload that takes a number instead of a text.
  EXPECT_EQ(group_thousands(int64_t{2147483647}), "2,147,483,647");
  EXPECT_EQ(group_thousands(int64_t{-1234}), "-1,234");
}

TEST(UpperCase, OnlyAsciiLetters) {
  EXPECT_EQ(upper_case("c:\\mail\\haldo.log"), "C:\\MAIL\\HALDO.LOG");
  // The characters @ and [ enclose A to Z, and ` and { enclose a to z, so a range that is one too
  // wide shows up here.
  EXPECT_EQ(upper_case("az{}@[`AZ 09"), "AZ{}@[`AZ 09");
  // Code page 437 letters (ü 0x81, é 0x82, ä 0x84) and every other byte
  // from 0x80 up stay as they are.
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b)
    high += static_cast<char>(b);
  EXPECT_EQ(upper_case(high), high);
  EXPECT_EQ(upper_case("m\x81ller"), "M\x81LLER");
  std::string in_place = "net\x82x";
  upper_case_in_place(in_place);
  EXPECT_EQ(in_place, "NET\x82X");
}

// The weekday counts from 0 for Sunday to 6 for Saturday, and the year is given in full.
LocalTime at(int year, int month, int day, int weekday, int hour, int minute) {
  LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.weekday = weekday;
  time.hour = hour;
  time.minute = minute;
  return time;
}

TEST(ClockTexts, TwelveHourClockWithAOrP) {
  struct Case {
    int hour, minute;
    const char* text;
  };
  // Only hours above 12 are reduced, so 13 becomes 01 while noon stays 12. Midnight stays 00 and
  // does not become 12.
  const Case cases[] = {
      {9, 5, "09:05a"},   {12, 30, "12:30p"}, {13, 7, "01:07p"}, {0, 15, "00:15a"},
      {23, 59, "11:59p"}, {12, 0, "12:00p"},  {0, 0, "00:00a"},  {11, 59, "11:59a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clock_texts(at(1995, 5, 14, 0, c.hour, c.minute)).run_time, c.text)
        << c.hour << ":" << c.minute;
  }
}

TEST(ClockTexts, DateAndWeekday) {
  struct Case {
    LocalTime time;
    const char* date;
    const char* weekday;
  };
  const Case cases[] = {
      {at(1995, 5, 14, 0, 22, 42), "05-14-95", "Sunday"},
      {at(2003, 1, 2, 4, 0, 0), "01-02-03", "Thursday"},
      {at(2026, 12, 31, 4, 0, 0), "12-31-26", "Thursday"},
      {at(2000, 10, 9, 1, 0, 0), "10-09-00", "Monday"},
      {at(2026, 3, 7, 6, 0, 0), "03-07-26", "Saturday"},
  };
  for (const Case& c : cases) {
    RunClock clock = clock_texts(c.time);
    EXPECT_EQ(clock.run_date, c.date);
    EXPECT_EQ(clock.run_weekday, c.weekday);
  }
}

// The programs read the clock through the C library, so libfaketime,
// preloaded as in the end-to-end runs, sets it.
TEST(ReadClock, TakesTheHostsLocalTime) {
  struct Case {
    const char* when;
    const char* shown;
  };
  // Seconds are dropped, not rounded: 23:59:30 still shows 11:59p on the same day.
  const Case cases[] = {
      {"2026-03-05 13:07:00", "03-05-26 Thursday 01:07p"},
      {"2026-03-05 12:00:00", "03-05-26 Thursday 12:00p"},
      {"2026-03-08 00:00:00", "03-08-26 Sunday 00:00a"},
      {"1999-12-31 23:59:30", "12-31-99 Friday 11:59p"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.faketime = c.when;
    // A preloaded library takes effect when a process starts, so the clock is read in a program of
    // its own and not in this test.
    const ProgramRun run =
        run_program(build_path("clock_demo"), {}, std::filesystem::temp_directory_path(), options);
    EXPECT_EQ(run.exit_code, 0) << c.when;
    EXPECT_EQ(run.output, std::string(c.shown) + "\n") << c.when;
  }
}

}  // namespace
