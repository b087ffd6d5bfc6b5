#include "platform/stale_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

const StaleName kArchiveTemp{"VT", 6, ".ZIP.", 6};

TEST(StaleNameTest, MatchesOnlyTheWholePattern) {
  const struct {
    const char* name;
    StaleName pattern;
    bool matches;
  } cases[] = {
      {"VT010194.ZIP.abc123", kArchiveTemp, true},
      {"vt010194.zip.ABCxyz", kArchiveTemp, true},  // case does not matter
      {"VT010194.ZIP.000000", kArchiveTemp, true},
      {"VT0101.ZIP.abcdef", kArchiveTemp, false},     // four digits
      {"VT0101945.ZIP.abcdef", kArchiveTemp, false},  // seven
      {"VT01O194.ZIP.abcdef", kArchiveTemp, false},   // a letter among the digits
      {"VT010194.ZIP.abc12", kArchiveTemp, false},    // five random characters
      {"VT010194.ZIP.abc1234", kArchiveTemp, false},  // seven
      {"VT010194.ZIP.abc-12", kArchiveTemp, false},   // not a letter or digit
      {"VT010194.ZIP", kArchiveTemp, false},          // the archive itself
      {"XVT010194.ZIP.abc123", kArchiveTemp, false},
      {"VT010194.LOG.abc123", kArchiveTemp, false},
      {"MAIL.$$$", exact_name("MAIL.$$$"), true},
      {"mail.$$$", exact_name("MAIL.$$$"), true},
      {"MAIL.$$$X", exact_name("MAIL.$$$"), false},
      {"XMAIL.$$$", exact_name("MAIL.$$$"), false},
      {"MAIL.$$", exact_name("MAIL.$$$"), false},
      {".BLT1.x1Y2z3", replacement_name("BLT1"), true},
      {".blt1.x1Y2z3", replacement_name("BLT1"), true},
      {".BLT1.abc", replacement_name("BLT1"), false},
      {"BLT1.abcdef", replacement_name("BLT1"), false},  // not hidden
      {".BLT10.abcdef", replacement_name("BLT1"), false},
      {".BLT1abcdef", replacement_name("BLT1"), false},
      {".HALDO.LOG.AbC123", replacement_name("HALDO.LOG"), true},
      {".HALDO.LOG.", replacement_name("HALDO.LOG"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matches_stale_name(c.name, c.pattern), c.matches);
  }
}

class StaleFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("stale");
    ::setenv("DOS_DRIVE_T", root.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("DOS_DRIVE_T");
    fs::remove_all(root);
  }

  void put(const fs::path& path) { std::ofstream(root / path) << "bytes\r\n"; }
  std::vector<std::string> names(const fs::path& dir) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(root / dir))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path root;
};

// Files and links of the names go; a directory, a FIFO, the spared file
// under any of its names and every other name stay. A removed link leaves
// what it points to.
TEST_F(StaleFilesTest, RemovesFilesAndLinksOfTheNamesOnly) {
  put("HALDO.LOG");
  put("VT010194.ZIP.abc123");
  put("VT010194.ZIP");
  put("VT0101.ZIP.abcdef");
  put("MAIL.$$$");
  put("MAIL.$$$X");
  put("kept");
  fs::create_symlink("kept", root / "VT020194.ZIP.link01");
  fs::create_directory(root / "VT030194.ZIP.dir001");
  ASSERT_EQ(::mkfifo((root / "VT040194.ZIP.fifo01").c_str(), 0600), 0);
  // The log is spared whatever it is called: its own name, a hard link, a
  // symbolic link to it.
  put("VT050194.ZIP.theLog");
  fs::create_hard_link(root / "VT050194.ZIP.theLog", root / "VT060194.ZIP.hardLk");
  fs::create_symlink("VT050194.ZIP.theLog", root / "VT070194.ZIP.symLnk");

  EXPECT_EQ(remove_stale_files(root.string(), {kArchiveTemp, exact_name("MAIL.$$$")},
                               "T:\\VT050194.ZIP.THELOG"),
            3);
  EXPECT_EQ(names(""), (std::vector<std::string>{
                           "HALDO.LOG", "MAIL.$$$X", "VT0101.ZIP.abcdef", "VT010194.ZIP",
                           "VT030194.ZIP.dir001", "VT040194.ZIP.fifo01", "VT050194.ZIP.theLog",
                           "VT060194.ZIP.hardLk", "VT070194.ZIP.symLnk", "kept"}));
}

TEST_F(StaleFilesTest, AMissingDirectoryRemovesNothing) {
  EXPECT_EQ(remove_stale_files((root / "none").string(), {kArchiveTemp}, ""), 0);
}

// The hidden replacement files are looked for where a replacement is
// written: beside the target of a link.
TEST_F(StaleFilesTest, ReplacementsAreLookedForBesideTheLinksTarget) {
  fs::create_directory(root / "Real");
  put("Real/b2");
  put("Real/.b2.abcdef");
  put("Real/.B2.ABCDEF");
  put("Real/.BLT2.abcdef");
  put(".BLT2.abcdef");
  put(".b2.abcdef");
  fs::create_symlink("Real/b2", root / "BLT2");
  EXPECT_EQ(remove_stale_replacements("T:\\BLT2", "T:\\HALDO.LOG"), 2);
  EXPECT_EQ(names("Real"), (std::vector<std::string>{".BLT2.abcdef", "b2"}));
  EXPECT_EQ(names(""), (std::vector<std::string>{".BLT2.abcdef", ".b2.abcdef", "BLT2", "Real"}));
}

}  // namespace
