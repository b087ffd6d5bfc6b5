#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/failure.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_cwd = fs::current_path();
    dir = make_temp_dir("replace");
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(saved_cwd);
    fs::remove_all(dir);
  }

  static void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the directory: no temporary file may be left.
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
  }

  fs::path dir;
  fs::path saved_cwd;
};

TEST_F(ReplaceFileTest, TheTargetChangesOnlyAtTheCommit) {
  put("BLT1", "old bulletin\r\n");
  FileReplacement bulletin;
  ASSERT_EQ(begin_replacement(bulletin, "BLT1"), 0);
  write_line(bulletin.writer, "new bulletin");
  EXPECT_EQ(get("BLT1"), "old bulletin\r\n");
  EXPECT_EQ(entries(), 2u);  // the bulletin and its temporary file
  EXPECT_EQ(commit_replacement(bulletin), 0);
  EXPECT_EQ(get("BLT1"), "new bulletin\r\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, WhatIsNotCommittedLeavesTheTargetAsItWas) {
  put("BLT1", "old bulletin\r\n");
  {
    FileReplacement bulletin;
    ASSERT_EQ(begin_replacement(bulletin, "blt1"), 0);  // the existing name, any case
    write_line(bulletin.writer, "half a bulletin");
    discard_replacement(bulletin);
    EXPECT_EQ(commit_replacement(bulletin), 0);  // nothing left to commit
  }
  {
    FileReplacement bulletin;
    ASSERT_EQ(begin_replacement(bulletin, "BLT1"), 0);
    write_line(bulletin.writer, "the run ended here");
  }  // the end of the run unwinds past it
  EXPECT_EQ(get("BLT1"), "old bulletin\r\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, ANewFileGetsTheModeOfACreatedFile) {
  const mode_t mask = ::umask(022);
  FileReplacement bulletin;
  ASSERT_EQ(begin_replacement(bulletin, "BLT2"), 0);
  write_line(bulletin.writer, "first");
  ASSERT_EQ(commit_replacement(bulletin), 0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat("BLT2", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(get("BLT2"), "first\r\n");
}

TEST_F(ReplaceFileTest, TheOldFilesModeIsKept) {
  put("BLT1", "old\r\n");
  ASSERT_EQ(::chmod("BLT1", 0640), 0);
  FileReplacement bulletin;
  ASSERT_EQ(begin_replacement(bulletin, "BLT1"), 0);
  ASSERT_EQ(commit_replacement(bulletin), 0);
  struct stat st;
  ASSERT_EQ(::stat("BLT1", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A bulletin that is a symbolic link: the link stays, its target is replaced.
TEST_F(ReplaceFileTest, ALinkIsReplacedAtItsTarget) {
  fs::create_directory("shared");
  put("shared/bulletin.txt", "old\r\n");
  fs::create_symlink("shared/bulletin.txt", "BLT1");
  fs::create_symlink("BLT1", "BLT9");  // a link to the link
  FileReplacement bulletin;
  ASSERT_EQ(begin_replacement(bulletin, "BLT9"), 0);
  write_line(bulletin.writer, "new");
  ASSERT_EQ(commit_replacement(bulletin), 0);
  EXPECT_TRUE(fs::is_symlink("BLT1"));
  EXPECT_TRUE(fs::is_symlink("BLT9"));
  EXPECT_EQ(get("shared/bulletin.txt"), "new\r\n");
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator("shared"), {})), 1u);
}

TEST_F(ReplaceFileTest, TheNullDeviceIsWrittenAsItIs) {
  FileReplacement bulletin;
  ASSERT_EQ(begin_replacement(bulletin, "NUL"), 0);
  write_line(bulletin.writer, "nowhere");
  EXPECT_EQ(commit_replacement(bulletin), 0);
  EXPECT_EQ(entries(), 0u);
}

TEST_F(ReplaceFileTest, WhatCannotBeReplaced) {
  fs::create_directory("DIR");
  fs::create_symlink("LOOP", "LOOP");
  FileReplacement bulletin;
  EXPECT_EQ(begin_replacement(bulletin, "DIR"), kAccessDenied);
  EXPECT_EQ(begin_replacement(bulletin, "MISSING\\BLT1"), kPathNotFound);
  EXPECT_EQ(begin_replacement(bulletin, "LOOP"), kPathNotFound);
  if (::geteuid() != 0) {  // root may write every file
    put("READONLY", "kept\r\n");
    ::chmod("READONLY", 0444);
    EXPECT_EQ(begin_replacement(bulletin, "READONLY"), kAccessDenied);
    EXPECT_EQ(get("READONLY"), "kept\r\n");
  }
}

// A full device at the commit: the failure comes back, nothing is left.
TEST_F(ReplaceFileTest, AFailedWriteComesBackFromTheCommit) {
  FileReplacement bulletin;
  ASSERT_EQ(begin_replacement(bulletin, "/DEV/FULL"), 0);
  write_line(bulletin.writer, "no room");
  EXPECT_EQ(commit_replacement(bulletin), kWriteFault);
}

// A temporary file of a given name is made afresh: a file, a hard link or a
// symbolic link planted under that name is removed, never written through.
TEST_F(ReplaceFileTest, ANamedTemporaryFileIsNeverALinkIntoAnotherFile) {
  put("HALDO.LOG", "old log\r\n");
  put("RIME.TOT", "the months' totals\r\n");
  put("OTHER", "someone's file\r\n");
  const struct {
    const char* what;
    void (*plant)();
  } cases[] = {
      {"a file", [] { put("MAIL.$$$", "left by a killed run\r\n"); }},
      {"a hard link", [] { fs::create_hard_link("RIME.TOT", "MAIL.$$$"); }},
      {"a symbolic link", [] { fs::create_symlink("OTHER", "MAIL.$$$"); }},
      {"a dangling link", [] { fs::create_symlink("NOWHERE", "MAIL.$$$"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    FileReplacement fresh;
    ASSERT_EQ(begin_replacement(fresh, "HALDO.LOG", "MAIL.$$$"), 0);
    write_line(fresh.writer, "fresh log");
    EXPECT_EQ(commit_replacement(fresh), 0);
    EXPECT_EQ(get("HALDO.LOG"), "fresh log\r\n");
    EXPECT_EQ(get("RIME.TOT"), "the months' totals\r\n");
    EXPECT_EQ(get("OTHER"), "someone's file\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status("MAIL.$$$")));
    EXPECT_FALSE(fs::exists("NOWHERE"));
  }
}

// A temporary name that is the target's own would remove the target.
TEST_F(ReplaceFileTest, ATemporaryNameThatIsTheTargetsOwnIsRefused) {
  put("LOG.$$$", "the log itself\r\n");
  FileReplacement trimmed;
  EXPECT_EQ(begin_replacement(trimmed, "LOG.$$$", "LOG.$$$"), kAccessDenied);
  EXPECT_EQ(get("LOG.$$$"), "the log itself\r\n");
}

// With the checks at the commit, a target that cannot be written fails
// there, not at the start.
TEST_F(ReplaceFileTest, TargetChecksAtTheCommit) {
  put("HALDO.LOG", "old log\r\n");
  FileReplacement trimmed;
  ASSERT_EQ(begin_replacement(trimmed, "HALDO.LOG", "LOG.$$$", TargetCheck::kAtCommit), 0);
  fs::remove("HALDO.LOG");
  fs::create_directory("HALDO.LOG");
  EXPECT_EQ(commit_replacement(trimmed), kAccessDenied);
  EXPECT_FALSE(fs::exists("LOG.$$$"));
}

// After the commit the file can stay open for appending to the new target,
// after what another program appended to it by name.
TEST_F(ReplaceFileTest, AfterTheCommitTheNewFileCanBeAppendedTo) {
  put("HALDO.LOG", "old log\r\n");
  FileReplacement fresh;
  ASSERT_EQ(begin_replacement(fresh, "HALDO.LOG", "MAIL.$$$"), 0);
  write_line(fresh.writer, "fresh log");
  TextWriter appender;
  ASSERT_EQ(commit_replacement(fresh, &appender), 0);
  std::ofstream("HALDO.LOG", std::ios::binary | std::ios::app) << "by the tosser\r\n";
  write_line(appender, "carried over");
  close_writer(appender);
  EXPECT_EQ(get("HALDO.LOG"), "fresh log\r\nby the tosser\r\ncarried over\r\n");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
