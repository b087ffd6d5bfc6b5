#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

// Every byte comes back, a Ctrl-Z and what follows it included; the
// failures come back as their errno.
TEST(WholeFile, EveryByteOrTheErrno) {
  const std::filesystem::path dir = make_temp_dir("whole-file");
  std::string all;
  for (int byte = 0; byte < 256; ++byte)
    all += static_cast<char>(byte);
  all += std::string(100000, 'x');  // more than one read
  write_bytes(dir / "BLT1", all);

  const Result<std::string> read = read_whole_file((dir / "BLT1").string());
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.value, all);
  const Result<std::string> missing = read_whole_file((dir / "BLT9").string());
  EXPECT_EQ(missing.failure.host_errno, ENOENT);
  EXPECT_EQ(missing.failure.code, 2);
  EXPECT_EQ(read_whole_file(dir.string()).failure.host_errno, EISDIR);
  EXPECT_EQ(read_whole_file((dir / "BLT1" / "x").string()).failure.host_errno, ENOTDIR);
  std::filesystem::remove_all(dir);
}

}  // namespace
