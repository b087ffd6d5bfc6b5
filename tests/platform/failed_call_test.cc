/*
 * Provokes failures in the platform's file calls and checks the record each one leaves, which
 * last_failed_call gives back and failed_call_text turns into a line. The fixture maps drive T: to
 * a fresh directory through an environment variable; a table of lambdas then runs one failing call
 * per row and compares code and text. The other tests settle what may touch the record: tests for
 * a file, a replacement given up and calls that succeed leave it alone, and a caller may have
 * another path shown. Since a later failure overwrites the record, it is read before the next row
 * runs.
 */
#include "platform/failed_call.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_file.h"

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// Drive T: is a temporary directory holding the file LOG, the directory
// SUB and the FIFO PIPE; drive Q: is not mapped.
class FailedCallTest : public testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("failed-call");
    fs::create_directory(root / "SUB");
    std::ofstream(root / "LOG", std::ios::binary) << "one\r\n";
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no case runs without the
    // FIFO.
    ASSERT_EQ(::mkfifo((root / "PIPE").c_str(), 0600), 0);
    ::setenv("DOS_DRIVE_T", root.c_str(), 1);
    ::unsetenv("DOS_DRIVE_Q");
  }
  void TearDown() override {
    ::unsetenv("DOS_DRIVE_T");
    fs::remove_all(root);
  }

  fs::path root;
};

// Each failing call gives back its DOS code and leaves the line that says
// why: the path as the caller wrote it and the host's reason, or the
// layer's own where the host gave none.
TEST_F(FailedCallTest, EachFailureIsKeptWithItsPathAndReason) {
  const struct {
    const char* what;
    // Returns the code the caller sees, to be compared with the code in the record. The reader or
    // writer is local to the lambda, so the record is read after that object is destroyed.
    std::function<int()> call;
    int code;
    std::string text;
  } cases[] = {
      {"a missing file",
       [] {
         LineReader reader;
         return open_for_reading(reader, "T:\\NOSUCH.LOG").failure.code;
       },
       kFileNotFound, "cannot read T:\\NOSUCH.LOG: No such file or directory"},
      {"a directory read as a file",
       [] {
         LineReader reader;
         return open_for_reading(reader, "T:\\SUB").failure.code;
       },
       kAccessDenied, "cannot read T:\\SUB: Is a directory"},
      {"a FIFO read as a file",
       [] {
         // Nothing writes to this FIFO, so an open that waited for a writer would hang here; the
         // row also depends on the call coming back.
         LineReader reader;
         return open_for_reading(reader, "T:\\PIPE").failure.code;
       },
       kAccessDenied, "cannot read T:\\PIPE: it is not a regular file"},
      {"a missing directory on the way",
       [] {
         // The host's reason is the same as for the missing file above, but the code differs: what
         // is missing here is the directory NOSUCH, not the last name. The path has no backslash
         // after the drive and a forward slash inside, and the text must keep that spelling.
         FileReplacement bulletin;
         return begin_replacement(bulletin, "T:NOSUCH/BLT1").failure.code;
       },
       kPathNotFound, "cannot create T:NOSUCH/BLT1: No such file or directory"},
      {"a file taken for a directory",
       [] {
         // LOG is a regular file, so using it as a directory gives the host's "Not a directory",
         // which counts as a path not found.
         FileReplacement bulletin;
         return begin_replacement(bulletin, "T:\\LOG\\BLT1").failure.code;
       },
       kPathNotFound, "cannot create T:\\LOG\\BLT1: Not a directory"},
      {"a directory in a bulletin's place",
       [] {
         FileReplacement bulletin;
         return begin_replacement(bulletin, "T:\\SUB").failure.code;
       },
       kAccessDenied, "cannot create T:\\SUB: Is a directory"},
      {"an unmapped drive",
       [] {
         // SetUp unset DOS_DRIVE_Q, so the path has no host name at all. The line therefore has no
         // "cannot read" and names the variable to set.
         LineReader reader;
         return open_for_reading(reader, "Q:\\MAIL\\HALDO.LOG").failure.code;
       },
       kPathNotFound, "Q:\\MAIL\\HALDO.LOG: drive Q: is not mapped (set DOS_DRIVE_Q)"},
      {"a path with a control byte, shown without it",
       [] {
         // T is no hexadecimal digit, so the escape ends after 1b and the name is B, L, ESC, T, 1.
         // The text shows a question mark where the ESC stood.
         TextWriter writer;
         return create_file(writer, "T:\\BL\x1bT1").failure.code;
       },
       kPathNotFound, "T:\\BL?T1: the name holds a control character"},
      {"the null device deleted", [] { return delete_file("T:\\NUL").failure.code; }, kAccessDenied,
       "cannot delete T:\\NUL: it is the null device"},
      {"a rename of a missing file",
       [] { return rename_file("T:\\GONE", "T:\\THERE").failure.code; }, kFileNotFound,
       "cannot rename T:\\GONE: No such file or directory"},
      {"a missing file measured", [] { return entry_size("T:\\NOSUCH.LOG").failure.code; },
       kFileNotFound, "cannot read T:\\NOSUCH.LOG: No such file or directory"},
      {"a full disk under a writer",
       [] {
         TextWriter writer;
         // The file opened is /dev/full, but the text must show the third argument, T:\BLT1. A
         // failed open gives -1, which matches no expected code.
         if (!create_writer(writer, "/dev/full", "T:\\BLT1").ok())
           return -1;
         // A failed write ends the process instead of returning a failure, so run_to_end is needed
         // to get the code. The text is 1,048,576 bytes long; whether the error comes up while
         // writing or at the close, both calls are inside the lambda.
         return run_to_end([&] {
           write_text(writer, std::string(1 << 20, 'x'));
           close_writer(writer);
         });
       },
       kWriteFault, "cannot write T:\\BLT1: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.code);
    // Kept in a local, so the code and the text are checked on the same record.
    const FailedCall failed = last_failed_call();
    EXPECT_EQ(failed.code, c.code);
    EXPECT_EQ(failed_call_text(failed), c.text);
  }
}

// A test for a file is no failure: the failure before it stays the one kept.
TEST_F(FailedCallTest, TestsForAFileKeepTheFailureBefore) {
  LineReader reader;
  // The failure kept is one that none of the tests for a file below could produce, so a record
  // they replaced would show as a different line.
  ASSERT_EQ(open_for_reading(reader, "T:\\SUB").failure.code, kAccessDenied);
  EXPECT_FALSE(file_opens("T:\\NOSUCH.LOG"));
  EXPECT_FALSE(file_exists("Q:\\HALDO.LOG"));
  EXPECT_FALSE(is_special_file("T:\\NOSUCH.LOG"));
  EXPECT_FALSE(same_file("T:\\NOSUCH.LOG", "Q:\\HALDO.LOG"));
  EXPECT_EQ(failed_call_text(last_failed_call()), "cannot read T:\\SUB: Is a directory");
}

// A replacement given up (its temporary file closed and removed, as after a
// failure) and the calls that succeed after a failure leave it the one kept.
TEST_F(FailedCallTest, WhatSucceedsOrIsGivenUpAfterAFailureKeepsIt) {
  FileReplacement bulletin;
  // The replacement begins before the rename fails, so that giving it up is something that happens
  // after the failure.
  ASSERT_TRUE(begin_replacement(bulletin, "T:\\BLT1").ok());
  ASSERT_EQ(rename_file("T:\\GONE", "T:\\THERE").failure.code, kFileNotFound);
  EXPECT_TRUE(discard_replacement(bulletin).ok());
  {
    // The block destroys the reader before the text is compared, so its destruction must leave the
    // record alone too.
    LineReader reader;
    ASSERT_TRUE(open_for_reading(reader, "T:\\LOG").ok());
  }
  EXPECT_EQ(failed_call_text(last_failed_call()),
            "cannot rename T:\\GONE: No such file or directory");
}

// A second argument to failed_call_text stands in for the recorded path, here the host's path
// instead of the DOS one; the operation and the reason stay as recorded.
TEST_F(FailedCallTest, AShownPathTakesThePlaceOfTheCallsPath) {
  LineReader reader;
  ASSERT_EQ(open_for_reading(reader, "T:\\NOSUCH.LOG").failure.code, kFileNotFound);
  EXPECT_EQ(failed_call_text(last_failed_call(), (root / "NOSUCH.LOG").string()),
            "cannot read " + (root / "NOSUCH.LOG").string() + ": No such file or directory");
}

}  // namespace
