#include "platform/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "platform/file_lease.h"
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
    // The current directory is the one about to be removed, so the test goes back first.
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
    // The empty braces make the end iterator. The entries "." and ".." are not listed, so an empty
    // directory gives 0.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
  }

  fs::path dir;
  fs::path saved_cwd;
};

TEST_F(ReplaceFileTest, TheTargetChangesOnlyAtTheCommit) {
  put("BLT1", "old bulletin\r\n");
  FileReplacement bulletin;
  ASSERT_TRUE(begin_replacement(bulletin, "BLT1").ok());
  write_line(bulletin.writer, "new bulletin");
  EXPECT_EQ(get("BLT1"), "old bulletin\r\n");
  EXPECT_EQ(entries(), 2u);  // the bulletin and its temporary file
  EXPECT_TRUE(commit_replacement(bulletin).ok());
  EXPECT_EQ(get("BLT1"), "new bulletin\r\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, WhatIsNotCommittedLeavesTheTargetAsItWas) {
  put("BLT1", "old bulletin\r\n");
  {
    FileReplacement bulletin;
    ASSERT_TRUE(begin_replacement(bulletin, "blt1").ok());  // the existing name, any case
    write_line(bulletin.writer, "half a bulletin");
    EXPECT_TRUE(discard_replacement(bulletin).ok());
    EXPECT_TRUE(commit_replacement(bulletin).ok());  // nothing left to commit
  }
  {
    FileReplacement bulletin;
    ASSERT_TRUE(begin_replacement(bulletin, "BLT1").ok());
    write_line(bulletin.writer, "the run ended here");
  }  // the end of the run unwinds past it
  EXPECT_EQ(get("BLT1"), "old bulletin\r\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, ANewFileGetsTheModeOfACreatedFile) {
  const mode_t mask = ::umask(022);
  FileReplacement bulletin;
  ASSERT_TRUE(begin_replacement(bulletin, "BLT2").ok());
  write_line(bulletin.writer, "first");
  ASSERT_TRUE(commit_replacement(bulletin).ok());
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
  ASSERT_TRUE(begin_replacement(bulletin, "BLT1").ok());
  ASSERT_TRUE(commit_replacement(bulletin).ok());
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
  ASSERT_TRUE(begin_replacement(bulletin, "BLT9").ok());
  write_line(bulletin.writer, "new");
  ASSERT_TRUE(commit_replacement(bulletin).ok());
  EXPECT_TRUE(fs::is_symlink("BLT1"));
  EXPECT_TRUE(fs::is_symlink("BLT9"));
  EXPECT_EQ(get("shared/bulletin.txt"), "new\r\n");
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator("shared"), {})), 1u);
}

TEST_F(ReplaceFileTest, TheNullDeviceIsWrittenAsItIs) {
  FileReplacement bulletin;
  ASSERT_TRUE(begin_replacement(bulletin, "NUL").ok());
  write_line(bulletin.writer, "nowhere");
  EXPECT_TRUE(commit_replacement(bulletin).ok());
  EXPECT_EQ(entries(), 0u);
}

TEST_F(ReplaceFileTest, WhatCannotBeReplaced) {
  fs::create_directory("DIR");
  fs::create_symlink("LOOP", "LOOP");
  FileReplacement bulletin;
  EXPECT_EQ(begin_replacement(bulletin, "DIR").failure.code, kAccessDenied);
  EXPECT_EQ(begin_replacement(bulletin, "MISSING\\BLT1").failure.code, kPathNotFound);
  EXPECT_EQ(begin_replacement(bulletin, "LOOP").failure.code, kPathNotFound);
  if (::geteuid() != 0) {  // root may write every file
    put("READONLY", "kept\r\n");
    ::chmod("READONLY", 0444);
    EXPECT_EQ(begin_replacement(bulletin, "READONLY").failure.code, kAccessDenied);
    EXPECT_EQ(get("READONLY"), "kept\r\n");
  }
}

// A full device at the commit: the failure comes back, nothing is left.
TEST_F(ReplaceFileTest, AFailedWriteComesBackFromTheCommit) {
  FileReplacement bulletin;
  ASSERT_TRUE(begin_replacement(bulletin, "/DEV/FULL").ok());
  write_line(bulletin.writer, "no room");
  EXPECT_EQ(commit_replacement(bulletin).failure.code, kWriteFault);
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
    ASSERT_TRUE(begin_replacement(fresh, "HALDO.LOG", "MAIL.$$$").ok());
    write_line(fresh.writer, "fresh log");
    EXPECT_TRUE(commit_replacement(fresh).ok());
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
  EXPECT_EQ(begin_replacement(trimmed, "LOG.$$$", "LOG.$$$").failure.code, kAccessDenied);
  EXPECT_EQ(get("LOG.$$$"), "the log itself\r\n");
}

// With the checks at the commit, a target that cannot be written fails
// there, not at the start.
TEST_F(ReplaceFileTest, TargetChecksAtTheCommit) {
  put("HALDO.LOG", "old log\r\n");
  FileReplacement trimmed;
  ASSERT_TRUE(begin_replacement(trimmed, "HALDO.LOG", "LOG.$$$", TargetCheck::kAtCommit).ok());
  fs::remove("HALDO.LOG");
  fs::create_directory("HALDO.LOG");
  EXPECT_EQ(commit_replacement(trimmed).failure.code, kAccessDenied);
  EXPECT_FALSE(fs::exists("LOG.$$$"));
}

// After the commit the file can stay open for appending to the new target,
// after what another program appended to it by name.
TEST_F(ReplaceFileTest, AfterTheCommitTheNewFileCanBeAppendedTo) {
  put("HALDO.LOG", "old log\r\n");
  FileReplacement fresh;
  ASSERT_TRUE(begin_replacement(fresh, "HALDO.LOG", "MAIL.$$$").ok());
  write_line(fresh.writer, "fresh log");
  TextWriter appender;
  ASSERT_TRUE(commit_replacement(fresh, &appender).ok());
  std::ofstream("HALDO.LOG", std::ios::binary | std::ios::app) << "by the tosser\r\n";
  write_line(appender, "carried over");
  close_writer(appender);
  EXPECT_EQ(get("HALDO.LOG"), "fresh log\r\nby the tosser\r\ncarried over\r\n");
  EXPECT_EQ(entries(), 1u);
}

// A log replaced while a tosser has the old file open for appending (the
// descriptor `old_writer` is opened before the rename, as a tosser's open
// that spans it): the new log holds `new_bytes`, the old one `old_bytes`,
// and its lines are being carried over.
class CarryingTest : public ReplaceFileTest {
 protected:
  void replace_log(const std::string& old_bytes, const std::string& new_bytes) {
    put("HALDO.LOG", old_bytes);
    old_writer = ::open("HALDO.LOG", O_WRONLY | O_APPEND);
    ASSERT_GE(old_writer, 0);
    LineReader old_file;
    ASSERT_TRUE(open_reader(old_file, "HALDO.LOG").ok());
    FileReplacement fresh;
    ASSERT_TRUE(begin_replacement(fresh, "HALDO.LOG", "MAIL.$$$").ok());
    write_text(fresh.writer, new_bytes);
    TextWriter appender;
    ASSERT_TRUE(commit_replacement(fresh, &appender).ok());
    TailCopy copy = tail_copy(reader_descriptor(old_file), static_cast<int64_t>(old_bytes.size()));
    ASSERT_TRUE(
        start_carrying(replaced, std::move(old_file), std::move(copy), std::move(appender)).ok());
  }
  void TearDown() override {
    EXPECT_TRUE(finish_carrying(replaced).ok());
    close_old_writer();
    ReplaceFileTest::TearDown();
  }
  static void append(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_old_writer() {
    if (old_writer >= 0)
      ::close(old_writer);
    old_writer = -1;
  }
  static bool leases_here() {
    const int fd = ::open("HALDO.LOG", O_RDONLY);
    Lease lease;
    const LeaseOutcome outcome = take_read_lease(lease, fd);
    end_lease(lease);
    ::close(fd);
    return outcome != LeaseOutcome::kUnsupported;
  }

  ReplacedFile replaced;
  int old_writer = -1;
};

using Clock = std::chrono::steady_clock;

// The tosser may already append to the new log, a line in two writes: a
// carry then waits until the new log ends with a line end again, and its
// lines go in whole after the tosser's line, never inside it. Where the
// host has leases, a carry also waits while the tosser has the new log
// open; the last carry takes it in all the same.
TEST_F(CarryingTest, ACarryWaitsWhileTheNewLogEndsInsideAnotherWritersLine) {
  struct Case {
    const char* what;
    bool tosser_keeps_it_open;
    std::string carried_at_the_line_end;  // once the tosser's line is whole
  } cases[] = {
      {"the tosser closes the new log", false, "tosser's half\r\ncarried\r\n"},
      {"the tosser keeps it open", true, "tosser's half\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replace_log("old line\r\n", "new line\r\n");
    const int tosser = ::open("HALDO.LOG", O_WRONLY | O_APPEND);
    append(tosser, "tosser's ha");
    append(old_writer, "carried\r\n");
    EXPECT_TRUE(carry_over(replaced).ok());
    EXPECT_EQ(get("HALDO.LOG"), "new line\r\ntosser's ha");
    append(tosser, "lf\r\n");
    if (!c.tosser_keeps_it_open)
      ::close(tosser);
    EXPECT_TRUE(carry_over(replaced).ok());
    EXPECT_EQ(get("HALDO.LOG"),
              "new line\r\n" + (leases_here() ? c.carried_at_the_line_end
                                              : std::string("tosser's half\r\ncarried\r\n")));
    close_old_writer();
    EXPECT_TRUE(finish_carrying(replaced).ok());
    EXPECT_EQ(get("HALDO.LOG"), "new line\r\ntosser's half\r\ncarried\r\n");
    if (c.tosser_keeps_it_open)
      ::close(tosser);
  }
}

// The last carry waits for the old file to come to rest before it ends an
// unfinished line: at once when nobody has it open for writing, otherwise
// until it has not grown for 200 ms and its last line is complete, and at
// most 5 s: then what is left goes in as it stands, an unfinished line
// ended, even after another writer's unfinished line in the new log.
TEST_F(CarryingTest, TheLastCarryWaitsForTheOldLogToComeToRest) {
  struct Case {
    const char* what;
    bool writer_stays;       // the writer keeps the old log open
    std::string at_once;     // written to the old log before the last carry
    std::string later;       // written 300 ms after it began, when not empty
    std::string in_new_log;  // the tosser's bytes in the new log
    std::string result;      // the new log after the last carry
    double least_seconds;    // how long the last carry waits at least
  } cases[] = {
      {"no writer any more", false, "unfinished", "", "", "new line\r\nunfinished\r\n", 0},
      {"a writer that completes its line", true, "first ha", "lf\r\nsecond\r\n", "",
       "new line\r\nfirst half\r\nsecond\r\n", 0.5},
      {"a writer at rest after whole lines", true, "whole\r\n", "", "", "new line\r\nwhole\r\n",
       0.2},
      {"a writer that never ends its line", true, "stuck", "", "the tosser's",
       "new line\r\nthe tosser'sstuck\r\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replace_log("old line\r\n", "new line\r\n");
    if (!c.in_new_log.empty())
      std::ofstream("HALDO.LOG", std::ios::binary | std::ios::app) << c.in_new_log;
    append(old_writer, c.at_once);
    if (!c.writer_stays)
      close_old_writer();
    const Clock::time_point start = Clock::now();
    std::thread later([&] {
      if (c.later.empty())
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      append(old_writer, c.later);
    });
    EXPECT_TRUE(finish_carrying(replaced).ok());
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    later.join();
    close_old_writer();
    EXPECT_EQ(get("HALDO.LOG"), c.result);
    EXPECT_GE(waited, c.least_seconds);
    EXPECT_LT(waited, 30);
    if (c.least_seconds == 0 && leases_here()) {
      EXPECT_LT(waited, 0.2) << "a run without a writer waits for nothing";
    }
  }
}

}  // namespace
