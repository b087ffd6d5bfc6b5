#include "status/log/rollover.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The monthly totals file is named from the network name's letters,
// upper-cased, at most 8 of them; a name without a letter gives NO_NAME.
TEST(RolloverTest, MonthlyTotalsFileNames) {
  const struct {
    const char* network;
    const char* file;
  } cases[] = {
      {"Fido Net", "FIDONET.TOT"},
      {"Net-2 (East)", "NETEAST.TOT"},
      {"Rime", "RIME.TOT"},
      {"abcdefghijkl", "ABCDEFGH.TOT"},
      {"A1B2C3D4E5F6G7H8I9", "ABCDEFGH.TOT"},
      {"", "NO_NAME.TOT"},
      {"12-34", "NO_NAME.TOT"},
      {"\x9a"
       "ber",
       "BER.TOT"},  // code page 437 letters are no ASCII letters
  };
  for (const auto& c : cases)
    EXPECT_EQ(monthly_totals_file_name(c.network), c.file) << c.network;
}

// The archive's base: the log's directory, "VT", the month, day and year.
TEST(RolloverTest, ArchiveBase) {
  EXPECT_EQ(archive_base("C:\\MAIL\\", "02-01-94"), "C:\\MAIL\\VT020194");
  EXPECT_EQ(archive_base("", "12-31-26"), "VT123126");
}

}  // namespace
