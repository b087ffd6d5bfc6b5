/*
 * Exercises the file calls that take DOS paths, from opening, writing and reading to copying,
 * renaming, deleting and measuring, against a temporary directory mapped as drive T:. Results are
 * checked on the host side through std::filesystem and the two helpers, so the layer is not judged
 * by its own reading. Failures are compared as DOS codes: 2 for a missing file, 3 for a missing
 * directory or unmapped drive, 4 for too many open files, 5 for access denied, 100 and 101 for
 * failed reads and writes. The fixture's file is in lower case while most paths are in upper case,
 * so the tests also depend on names being found regardless of case.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/failure.h"

#include "support/paths.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Gives the bytes unchanged. A file that cannot be opened gives an empty string too, so absence is
// checked with fs::exists.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, so the bytes are flushed and the file
// closed by the end of the statement.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Drive T: is a temporary directory holding "log" (lower case) and a
// directory "Sub".
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("files");
    fs::create_directory(root / "Sub");
    // Ten bytes, five for each line with its CR LF; the size tests below count on that.
    write_bytes(root / "log", "one\r\ntwo\r\n");
    ::setenv("DOS_DRIVE_T", root.c_str(), 1);
    ::unsetenv("DOS_DRIVE_Q");
  }
  void TearDown() override {
    ::unsetenv("DOS_DRIVE_T");
    fs::remove_all(root);
  }

  fs::path root;
};

TEST_F(FilesTest, CreateAppendAndReadBack) {
  TextWriter writer;
  ASSERT_TRUE(create_file(writer, "T:\\SUB\\BLT1").ok());
  write_line(writer, "first");
  close_writer(writer);
  // The same writer is opened again after each close, so closing must leave it ready for reuse.
  ASSERT_TRUE(append_to_file(writer, "T:\\SUB\\BLT1").ok());
  write_line(writer, "second");
  close_writer(writer);
  ASSERT_TRUE(append_to_file(writer, "T:\\SUB\\NEW").ok());  // appending creates
  close_writer(writer);
  EXPECT_EQ(contents(root / "Sub" / "BLT1"), "first\r\nsecond\r\n");
  EXPECT_TRUE(fs::exists(root / "Sub" / "NEW"));

  ASSERT_TRUE(create_file(writer, "T:\\LOG").ok());  // replaces "log", no second file
  write_line(writer, "new");
  close_writer(writer);
  EXPECT_EQ(contents(root / "log"), "new\r\n");
  EXPECT_FALSE(fs::exists(root / "LOG"));

  LineReader reader;
  // The path is in lower case while the names on disk are Sub and BLT1. The lines come back
  // without the CR LF that write_line added.
  ASSERT_TRUE(open_for_reading(reader, "t:\\sub\\blt1").ok());
  std::string_view line;
  ASSERT_TRUE(read_line(reader, line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(read_line(reader, line));
  EXPECT_EQ(line, "second");
  EXPECT_FALSE(read_line(reader, line));
}

TEST_F(FilesTest, OpenFailuresGiveDosCodes) {
  LineReader reader;
  TextWriter writer;
  EXPECT_EQ(open_for_reading(reader, "T:\\MISSING").failure.code, 2);
  EXPECT_EQ(open_for_reading(reader, "T:\\NOPE\\LOG").failure.code, 3);
  EXPECT_EQ(open_for_reading(reader, "Q:\\LOG").failure.code, 3);
  EXPECT_EQ(open_for_reading(reader, "T:\\SUB").failure.code, 5);
  // The failed opens above must leave the reader closed, as the writer is checked to be below.
  EXPECT_FALSE(reader_is_open(reader));
  EXPECT_EQ(create_file(writer, "T:\\SUB").failure.code, 5);
  EXPECT_EQ(append_to_file(writer, "T:\\SUB").failure.code, 5);
  EXPECT_EQ(create_file(writer, "T:\\NOPE\\X").failure.code, 3);
  // LOG is a file used as a directory, which gives the same code as a directory that is missing.
  EXPECT_EQ(create_file(writer, "T:\\LOG\\X").failure.code, 3);
  EXPECT_FALSE(writer_is_open(writer));
}

TEST_F(FilesTest, AccessDeniedForUnreadableFile) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads any file";
  // TearDown can still remove the file, since deleting depends on the directory's permissions, not
  // the file's.
  fs::permissions(root / "log", fs::perms::none);
  LineReader reader;
  EXPECT_EQ(open_for_reading(reader, "T:\\LOG").failure.code, 5);
}

TEST_F(FilesTest, TooManyOpenFilesIsError4) {
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup gives the lowest free descriptor, which is the number the next open would get. The soft
  // limit is one above the highest number allowed, so with a probe of 3 a limit of 3 permits 0 to
  // 2 and the open fails.
  int probe = ::dup(0);
  ASSERT_GE(probe, 0);
  ::close(probe);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(probe);  // the next descriptor is over the limit
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  LineReader reader;
  // The code is kept and compared after the limit is restored, because the limit holds for the
  // whole process and would hamper whatever runs next.
  int code = open_for_reading(reader, "T:\\LOG").failure.code;
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(code, 4);
}

TEST_F(FilesTest, WriteToFullDeviceIs101) {
  TextWriter writer;
  ASSERT_TRUE(create_file(writer, "/DEV/FULL").ok());
  // Runs outside run_to_end, so the test relies on this short line staying in the writer's buffer;
  // the device's error comes up at the close. close_writer_quietly returns it as a failure, while
  // close_writer below ends with the code.
  write_line(writer, "lost");
  EXPECT_EQ(close_writer_quietly(writer).failure.code, 101);

  ASSERT_TRUE(create_file(writer, "/dev/full").ok());
  write_line(writer, "lost");
  EXPECT_EQ(run_to_end([&] { close_writer(writer); }), 101);

  EXPECT_EQ(copy_file("T:\\LOG", "/DEV/FULL").failure.code, 101);
}

TEST_F(FilesTest, FileOpens) {
  EXPECT_TRUE(file_opens("T:\\LOG"));
  EXPECT_TRUE(file_opens("NUL"));
  EXPECT_FALSE(file_opens("T:\\MISSING"));
  EXPECT_FALSE(file_opens("T:\\SUB"));
  EXPECT_FALSE(file_opens("Q:\\LOG"));
}

// Only a regular file or the null device opens for reading: a FIFO (with
// no writer, so an open that waits never ends), a socket, a device or a
// link to one is access denied, at once, for every way of reading by DOS
// path. The null device, by any name, reads as empty.
TEST_F(FilesTest, OnlyRegularFilesAndTheNullDeviceOpenForReading) {
  ::alarm(10);  // a wait ends the test here instead of holding it
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root / "zero");
  fs::create_symlink("/dev/null", root / "empty");
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (root / "sock").string();
  // Strictly less, to leave room for the terminating zero: string::copy writes none, and the
  // zeroed address supplies it.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding creates the socket's entry in the directory, which T:\SOCK then names.
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const char* path : {"T:\\PIPE", "T:\\ZERO", "/DEV/ZERO", "T:\\SOCK", "/DEV/TTY"}) {
    SCOPED_TRACE(path);
    LineReader reader;
    EXPECT_EQ(open_for_reading(reader, path).failure.code, 5);
    EXPECT_FALSE(reader_is_open(reader));
    EXPECT_FALSE(file_opens(path));
    EXPECT_EQ(copy_file(path, "T:\\OUT").failure.code, 5);
    // The source is refused before the target is created, so no empty OUT is left behind.
    EXPECT_FALSE(fs::exists(root / "OUT"));
  }
  // There is no file "nul" in Sub: the name means the null device in a directory as well. EMPTY is
  // a link to it.
  for (const char* path : {"NUL", "T:\\SUB\\nul", "T:\\EMPTY", "/DEV/NULL"}) {
    SCOPED_TRACE(path);
    LineReader reader;
    ASSERT_TRUE(open_for_reading(reader, path).ok());
    std::string_view line;
    EXPECT_FALSE(read_line(reader, line));
    EXPECT_TRUE(file_opens(path));
    EXPECT_TRUE(copy_file(path, "T:\\OUT").ok());
    EXPECT_EQ(contents(root / "OUT"), "");
  }
  EXPECT_TRUE(is_special_file("T:\\PIPE"));
  EXPECT_TRUE(is_special_file("T:\\ZERO"));
  // A directory counts as special here, but a missing file and the null device do not.
  EXPECT_TRUE(is_special_file("T:\\SUB"));
  EXPECT_FALSE(is_special_file("T:\\LOG"));
  EXPECT_FALSE(is_special_file("T:\\EMPTY"));
  EXPECT_FALSE(is_special_file("NUL"));
  EXPECT_FALSE(is_special_file("T:\\MISSING"));
  ::close(socket);
  ::alarm(0);
}

TEST_F(FilesTest, SameFileByInodeOrByResolvedPath) {
  fs::create_symlink("log", root / "link");
  EXPECT_TRUE(same_file("T:\\LOG", "T:\\log"));
  EXPECT_TRUE(same_file("T:\\LOG", "T:\\SUB\\..\\LOG"));
  EXPECT_TRUE(same_file("T:\\LINK", "T:\\LOG"));
  // With no file there is no inode to compare, so the resolved paths decide.
  EXPECT_TRUE(same_file("T:\\NEW", "T:\\SUB\\..\\NEW"));  // neither exists yet
  EXPECT_FALSE(same_file("T:\\LOG", "T:\\SUB\\LOG"));
  EXPECT_FALSE(same_file("T:\\LOG", "T:\\NEW"));
  EXPECT_FALSE(same_file("Q:\\LOG", "Q:\\LOG"));  // unresolved paths name nothing
}

TEST_F(FilesTest, DeleteFile) {
  EXPECT_TRUE(delete_file("T:\\LOG").ok());
  EXPECT_FALSE(fs::exists(root / "log"));
  EXPECT_EQ(delete_file("T:\\LOG").failure.code, 2);
  EXPECT_EQ(delete_file("T:\\NOPE\\LOG").failure.code, 3);
  EXPECT_EQ(delete_file("T:\\SUB").failure.code, 5);
  // The null device is refused under a directory too, and the check below makes sure that the
  // host's own device was not removed, which matters when the tests run as root.
  EXPECT_EQ(delete_file("T:\\SUB\\NUL").failure.code, 5);
  EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST_F(FilesTest, RenameReplacesTargetOfAnotherCase) {
  write_bytes(root / "MAIL.$$$", "fresh\r\n");
  // The target resolves to the existing "log", so that file is replaced and keeps its lower-case
  // name; no second file LOG appears.
  EXPECT_TRUE(rename_file("T:\\MAIL.$$$", "T:\\LOG").ok());
  EXPECT_EQ(contents(root / "log"), "fresh\r\n");
  EXPECT_FALSE(fs::exists(root / "LOG"));
  EXPECT_FALSE(fs::exists(root / "MAIL.$$$"));

  EXPECT_TRUE(rename_file("T:\\LOG", "T:\\SUB\\MOVED").ok());
  EXPECT_EQ(contents(root / "Sub" / "MOVED"), "fresh\r\n");

  EXPECT_EQ(rename_file("T:\\MISSING", "T:\\X").failure.code, 2);
  EXPECT_EQ(rename_file("T:\\NOPE\\A", "T:\\X").failure.code, 3);
  EXPECT_EQ(rename_file("T:\\SUB\\MOVED", "T:\\NOPE\\X").failure.code, 3);
  EXPECT_EQ(rename_file("T:\\SUB\\MOVED", "NUL").failure.code, 5);
  // The two refused renames above must leave their source in place.
  EXPECT_TRUE(fs::exists(root / "Sub" / "MOVED"));
}

TEST_F(FilesTest, EntrySize) {
  const Result<int64_t> size = entry_size("T:\\LOG");
  EXPECT_TRUE(size.ok());
  EXPECT_EQ(size.value, 10);
  const Result<int64_t> missing = entry_size("T:\\MISSING");
  EXPECT_EQ(missing.failure.code, 2);
  // The host's errno is kept beside the DOS code.
  EXPECT_EQ(missing.failure.host_errno, ENOENT);
  EXPECT_EQ(entry_size("T:\\NOPE\\X").failure.code, 3);
  EXPECT_EQ(entry_size("Q:\\X").failure.code, 3);
}

// The calls on a descriptor give the host's failure back and note nothing.
TEST_F(FilesTest, DescriptorCallsGiveTheFailureBack) {
  char byte = 0;
  // -1 is no descriptor, so the host gives EBADF, which has no DOS code of its own here and
  // becomes 100, a failed read.
  const Result<int64_t> read = read_at(-1, &byte, 1, 0);
  EXPECT_EQ(read.failure.host_errno, EBADF);
  EXPECT_EQ(read.failure.code, 100);
  const Result<int64_t> size = descriptor_size(-1);
  EXPECT_EQ(size.failure.host_errno, EBADF);
  EXPECT_EQ(size.failure.code, 100);
  const int fd = ::open((root / "log").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(descriptor_size(fd).value, 10);
  // Offset 10 is the end of the ten-byte file: reading there succeeds with a count of 0, which
  // sets the end apart from a failure.
  const Result<int64_t> at_end = read_at(fd, &byte, 1, 10);
  EXPECT_TRUE(at_end.ok());
  EXPECT_EQ(at_end.value, 0);
  ::close(fd);
}

TEST_F(FilesTest, CopyIsByteForByte) {
  // CR, Ctrl-Z and bytes >= 0x80 pass unchanged, and the file is larger than
  // the copy buffer.
  std::string bytes = "line\r\n\x1a\xc9\xcd\xbb\0tail"s;
  // The s suffix keeps the zero byte and what follows it, so the string starts with 15 bytes.
  // Doubling it until it reaches 614,400 takes 16 rounds and gives 983,040 bytes.
  while (bytes.size() < (600 << 10))
    bytes += bytes;
  write_bytes(root / "big", bytes);
  EXPECT_TRUE(copy_file("T:\\BIG", "T:\\SUB\\COPY").ok());
  EXPECT_EQ(contents(root / "Sub" / "COPY"), bytes);

  // The new content is much shorter than the old, so the comparison would show any tail left from
  // the earlier copy.
  EXPECT_TRUE(copy_file("T:\\LOG", "T:\\SUB\\COPY").ok());  // replaces
  EXPECT_EQ(contents(root / "Sub" / "COPY"), "one\r\ntwo\r\n");
  EXPECT_TRUE(copy_file("T:\\LOG", "NUL").ok());
}

TEST_F(FilesTest, CopyFailures) {
  EXPECT_EQ(copy_file("T:\\MISSING", "T:\\OUT").failure.code, 2);
  EXPECT_FALSE(fs::exists(root / "OUT"));
  EXPECT_EQ(copy_file("T:\\NOPE\\A", "T:\\OUT").failure.code, 3);
  EXPECT_EQ(copy_file("T:\\LOG", "T:\\NOPE\\OUT").failure.code, 3);
  EXPECT_EQ(copy_file("T:\\LOG", "T:\\SUB").failure.code, 5);
  EXPECT_EQ(copy_file("T:\\SUB", "T:\\OUT").failure.code, 5);
  // Onto itself (here through a name of another case): refused, file kept.
  EXPECT_EQ(copy_file("T:\\LOG", "T:\\log").failure.code, 5);
  // The refusal must come before the target is opened for writing, which would have emptied the
  // source.
  EXPECT_EQ(contents(root / "log"), "one\r\ntwo\r\n");
}

}  // namespace
