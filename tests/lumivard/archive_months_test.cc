#include "lumivard/archive_months.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The month an archive holds, by its name: the month before the one it
// was made in.
TEST(ArchiveMonths, MonthsOfTheNames) {
  struct Case {
    const char* path;
    bool archive;
    const char* month;
  } cases[] = {
      {"VT020127.ZIP", true, "01-27"},
      {"/srv/bbs/vt010100.zip", true, "12-99"},
      {"C/MAIL/VT120126.Zip", true, "11-26"},
      {"VT130127.ZIP", true, ""},
      {"VT02012.ZIP", true, ""},
      {"BACKUP.ZIP", true, ""},
      {"VT020127.ZIP.TXT", false, ""},
      {"BLT1", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_archive_name(c.path), c.archive) << c.path;
    EXPECT_EQ(archive_month(c.path), c.month) << c.path;
  }
}

// Months in time order across the turn of a year and of the century.
TEST(ArchiveMonths, SortKeysInTimeOrder) {
  std::vector<std::string> months = {"01-27", "12-99", "11-26", "02-00", "12-26", "VT", "01-80"};
  std::sort(months.begin(), months.end(), [](const std::string& a, const std::string& b) {
    return month_sort_key(a) < month_sort_key(b);
  });
  EXPECT_EQ(months,
            (std::vector<std::string>{"01-80", "12-99", "02-00", "11-26", "12-26", "01-27", "VT"}));
}

}  // namespace
