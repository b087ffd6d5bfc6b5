/*
 * Checks how a DOS path is split into a host directory and a name in it, and how two directories
 * are compared. The fixture maps drive T: to a temporary tree, and the tests add symbolic links to
 * it. file_place gives the directory as a spelling that is not normalised, so the tests compare
 * its exact text and then use same_directory to show that it is the expected place.
 */
#include "platform/file_place.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/failure.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// Drive T: is a temporary directory with a directory "Mail" holding
// "haldo.log" and a directory "Other".
class FilePlaceTest : public testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("place");
    fs::create_directories(root / "Mail");
    fs::create_directories(root / "Other");
    std::ofstream(root / "Mail" / "haldo.log") << "log\r\n";
    ::setenv("DOS_DRIVE_T", root.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("DOS_DRIVE_T");
    fs::remove_all(root);
  }

  fs::path root;
};

// A link at the path's end is followed, to a link as well, relative to the
// directory of the link; a link inside the path is the directory it names.
TEST_F(FilePlaceTest, TheFileOnceTheLinkAtTheEndIsFollowed) {
  fs::create_symlink("../Mail/haldo.log", root / "Other" / "first");
  // OTHER\SECOND leads to "first" in Other, then to "../Mail/haldo.log", so the directory comes
  // out as Other/../Mail and the name as haldo.log.
  fs::create_symlink("first", root / "Other" / "second");
  fs::create_directory_symlink("Mail", root / "Linked");
  const struct {
    const char* dos_path;
    // Compared as text: the ".." of a link's target stays in, and Linked is not replaced by Mail.
    fs::path dir;
    const char* name;
  } cases[] = {
      {"T:\\MAIL\\HALDO.LOG", root / "Mail", "haldo.log"},
      {"T:\\OTHER\\FIRST", root / "Other" / "../Mail", "haldo.log"},
      {"T:\\OTHER\\SECOND", root / "Other" / "../Mail", "haldo.log"},
      {"T:\\LINKED\\HALDO.LOG", root / "Linked", "haldo.log"},
      {"T:\\MAIL\\NEW.LOG", root / "Mail", "NEW.LOG"},  // not there yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const Result<FilePlace> found = file_place(c.dos_path);
    ASSERT_TRUE(found.ok());
    const FilePlace& place = found.value;
    EXPECT_EQ(place.dir, c.dir.string());
    EXPECT_EQ(place.name, c.name);
    EXPECT_TRUE(same_directory(place.dir, (root / "Mail").string()));
  }
}

TEST_F(FilePlaceTest, ABareNameIsInTheCurrentDirectory) {
  const FilePlace place = file_place("HALDO.LOG").value;
  // A path without a directory gives ".", not an empty string.
  EXPECT_EQ(place.dir, ".");
  EXPECT_EQ(place.name, "HALDO.LOG");
}

TEST_F(FilePlaceTest, AMissingDirectoryOrALinkLoopIsAnError) {
  // The link names itself, so following it never reaches a file. The code is the one for a missing
  // directory; host_errno tells the two apart.
  fs::create_symlink("loop", root / "Other" / "loop");
  EXPECT_EQ(file_place("T:\\NONE\\HALDO.LOG").failure.code, kPathNotFound);
  EXPECT_EQ(file_place("T:\\OTHER\\LOOP").failure.code, kPathNotFound);
  EXPECT_EQ(file_place("T:\\OTHER\\LOOP").failure.host_errno, ELOOP);
}

TEST_F(FilePlaceTest, SameDirectoryComparesTheDirectoriesThemselves) {
  fs::create_directory_symlink("Mail", root / "Linked");
  EXPECT_TRUE(same_directory((root / "Mail").string(), (root / "Linked").string()));
  // Other/.. is the root under another spelling, so comparing the strings would not do.
  EXPECT_TRUE(same_directory((root / "Other" / "..").string(), root.string()));
  EXPECT_FALSE(same_directory((root / "Mail").string(), (root / "Other").string()));
  EXPECT_FALSE(same_directory((root / "Mail").string(), (root / "None").string()));
  // Equal strings are not enough: the path names a file, so the answer is false.
  EXPECT_FALSE(same_directory((root / "Mail" / "haldo.log").string(),
                              (root / "Mail" / "haldo.log").string()));
}

}  // namespace
