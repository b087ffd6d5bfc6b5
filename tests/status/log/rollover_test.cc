#include "status/log/rollover.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The archive's base: the log's directory, "VT", the month, day and year.
TEST(RolloverTest, ArchiveBase) {
  EXPECT_EQ(archive_base("C:\\MAIL\\", "02-01-94"), "C:\\MAIL\\VT020194");
  EXPECT_EQ(archive_base("", "12-31-26"), "VT123126");
}

}  // namespace
