#include "platform/zip_reading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip_archive.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace {

// The entries in the archive's order, each read in small blocks to its
// end as it went in; the archive is left as it was.
TEST(ZipReading, EntriesReadInBlocks) {
  const std::filesystem::path dir = make_temp_dir("zip-reading");
  std::string log;
  for (int line = 0; log.size() < 300000; ++line)
    log += "line " + std::to_string(line * 7919 % 1000003) + "\r\n";
  write_bytes(dir / "HALDO.LOG", log);
  write_bytes(dir / "BLT1", "@X0ABulletin\r\n");
  const std::string archive = (dir / "VT020127.ZIP").string();
  for (const char* file : {"HALDO.LOG", "BLT1"})
    ASSERT_TRUE(add_to_zip(archive, (dir / file).string(), file).ok());
  const std::string before = read_bytes(archive);

  ZipReading zip;
  const Result<std::vector<std::string>> names = open_zip_reading(archive, zip);
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(names.value, (std::vector<std::string>{"HALDO.LOG", "BLT1"}));
  for (size_t index : {0u, 1u, 0u}) {
    ASSERT_TRUE(open_zip_entry(zip, index).ok());
    std::string read;
    char block[1000];
    for (;;) {
      const Result<size_t> got = read_zip_entry(zip, block, sizeof block);
      ASSERT_TRUE(got.ok());
      if (got.value == 0)
        break;
      read.append(block, got.value);
    }
    EXPECT_EQ(read, index == 0 ? log : std::string("@X0ABulletin\r\n")) << index;
  }
  close_zip_reading(zip);
  EXPECT_EQ(zip.archive, nullptr);
  EXPECT_EQ(read_bytes(archive), before);
  std::filesystem::remove_all(dir);
}

// A missing archive fails with its errno, a file that is no archive with
// none (libzip's own reason) and code 100.
TEST(ZipReading, WhatIsNoArchive) {
  const std::filesystem::path dir = make_temp_dir("zip-reading");
  write_bytes(dir / "VT020127.ZIP", "not an archive\r\n");
  ZipReading zip;
  const Result<std::vector<std::string>> missing =
      open_zip_reading((dir / "VT010127.ZIP").string(), zip);
  EXPECT_EQ(missing.failure.host_errno, ENOENT);
  EXPECT_EQ(missing.failure.code, 2);
  const Result<std::vector<std::string>> other =
      open_zip_reading((dir / "VT020127.ZIP").string(), zip);
  EXPECT_FALSE(other.ok());
  EXPECT_EQ(other.failure.host_errno, 0);
  EXPECT_EQ(other.failure.code, 100);
  EXPECT_EQ(zip.archive, nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
