/*
 * Checks that free_space_for gives a positive figure for paths leading to a reachable directory,
 * even when their last parts do not exist, and -1 where the drive has no usable root.
 */
#include "platform/disk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

TEST(FreeSpace, MeasuredWhereThePathLeads) {
  const std::filesystem::path dir = make_temp_dir("disk");
  ::setenv("DOS_DRIVE_D", dir.c_str(), 1);
  for (const char* dos : {"", "HALDO.LOG", "NOPE\\HALDO.LOG", "\\", "D:", "D:\\HALDO.LOG",
                          "D:\\NOPE\\DEEPER\\HALDO.LOG", "D:NEW"}) {
    EXPECT_GT(free_space_for(dos), 0) << dos;
  }
  ::unsetenv("DOS_DRIVE_D");
  fs::remove_all(dir);
}

TEST(FreeSpace, UnmeasurableDriveIsMinusOne) {
  ::unsetenv("DOS_DRIVE_Q");
  EXPECT_EQ(free_space_for("Q:\\HALDO.LOG"), -1);
  EXPECT_EQ(free_space_for("Q:"), -1);
  ::setenv("DOS_DRIVE_R", "/nonexistent/root", 1);
  // A drive mapped to a missing root is as unmeasurable as an unmapped one.
  EXPECT_EQ(free_space_for("R:\\HALDO.LOG"), -1);
  ::unsetenv("DOS_DRIVE_R");
}

}  // namespace
