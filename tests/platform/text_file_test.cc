#include "platform/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_lease.h"
#include "platform/user_break.h"

#include "support/paths.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("textfile"); }
  void TearDown() override { fs::remove_all(dir); }

  std::string file_with(const std::string& bytes) {
    std::string path = (dir / "in").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  std::vector<std::string> lines_of(const std::string& bytes) {
    LineReader reader;
    EXPECT_TRUE(open_reader(reader, file_with(bytes)).ok());
    std::vector<std::string> lines;
    std::string_view line;
    while (read_line(reader, line))
      lines.emplace_back(line);
    EXPECT_TRUE(at_end(reader));
    return lines;
  }

  fs::path dir;
};

using Lines = std::vector<std::string>;

TEST_F(TextFileTest, LineEnds) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},                  // last line without a line end
      {"a\rb\rc\r\n", {"a\rb\rc"}},            // CR alone does not end a line
      {"a\r\n\r\n\nb\n", {"a", "", "", "b"}},  // empty lines
      {"a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},  // Ctrl-Z ends the file
      {"\x1a"
       "a\r\n",
       {}},
      {"", {}},
      {"\xb3\xc4\xff\r\n", {"\xb3\xc4\xff"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines_of(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST_F(TextFileTest, LineLongerThanTheBufferIsReadWhole) {
  std::string longest(3 * (1 << 20) + 17, 'x');
  longest[0] = 'a';
  longest.back() = 'z';
  Lines lines = lines_of("short\r\n" + longest + "\r\nafter\r\n" + longest);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "short");
  EXPECT_EQ(lines[1], longest);
  EXPECT_EQ(lines[2], "after");
  EXPECT_EQ(lines[3], longest);
  EXPECT_EQ(line_buffer(lines[1]).size(), kLineBufferSize);
}

// A line that crosses the end of the first read comes back whole, however
// short, and so does the line after it.
TEST_F(TextFileTest, LineAcrossTheBufferRefillIsWhole) {
  const size_t first_read = 1 << 20;
  const std::string before(first_read - 100, 'b');
  const std::string across(300, 'c');
  Lines lines = lines_of(before + "\r\n" + across + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], before);
  EXPECT_EQ(lines[1], across);
  EXPECT_EQ(lines[2], "next");
}

// A reader that only parses keeps the first bytes of every line, short or
// long, across refills or not, and skips the rest.
TEST_F(TextFileTest, ALineLengthLimitCutsEveryLineAlike) {
  const size_t first_read = 1 << 20;
  const std::string before(first_read - 100, 'b');
  const std::string across(300, 'c');
  const std::string huge(3 * first_read, 'h');
  LineReader reader;
  ASSERT_TRUE(open_reader(reader, file_with("short\r\n" + before + "\r\n" + across + "\r\n" + huge +
                                            "\r\nexactly\r\nlast"))
                  .ok());
  limit_line_length(reader, 7);
  Lines lines;
  std::string_view line;
  while (read_line(reader, line))
    lines.emplace_back(line);
  EXPECT_EQ(lines, (Lines{"short", "bbbbbbb", "ccccccc", "hhhhhhh", "exactly", "last"}));
}

// A break is acted on while a line that never ends is read.
TEST_F(TextFileTest, EveryRefillChecksForAUserBreak) {
  LineReader reader;
  ASSERT_TRUE(open_reader(reader, "/dev/zero").ok());
  limit_line_length(reader, kLineBufferSize);
  request_user_break();
  std::string_view line;
  EXPECT_EQ(run_to_end([&] { read_line(reader, line); }), 255);
  clear_user_break();
}

TEST_F(TextFileTest, CrLfSplitAcrossABufferRefill) {
  // The CR is the last byte of the first read, the LF the first of the next.
  std::string first((1 << 20) - 1, 'y');
  Lines lines = lines_of(first + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], "next");
}

TEST_F(TextFileTest, AtEndKeepsTheLastLineValid) {
  // The first line ends exactly at the end of the first read, so at_end has
  // to read more; the line handed out must survive that.
  std::string first((1 << 20) - 2, 'p');
  for (const std::string& rest : {"q\r\n"s, ""s}) {
    LineReader reader;
    ASSERT_TRUE(open_reader(reader, file_with(first + "\r\n" + rest)).ok());
    std::string_view line;
    ASSERT_TRUE(read_line(reader, line));
    EXPECT_EQ(at_end(reader), rest.empty());
    EXPECT_EQ(line, first);
  }
  LineReader reader;
  ASSERT_TRUE(open_reader(reader, file_with("only\r\n")).ok());
  std::string_view line;
  ASSERT_TRUE(read_line(reader, line));
  EXPECT_TRUE(at_end(reader));
  EXPECT_EQ(line, "only");
}

TEST_F(TextFileTest, OpenMissingFile) {
  LineReader reader;
  EXPECT_EQ(open_reader(reader, (dir / "missing").string()).failure.code, 2);
  EXPECT_FALSE(reader_is_open(reader));
}

TEST_F(TextFileTest, WriterEndsLinesInCrLfAndKeepsBytes) {
  std::string path = (dir / "out").string();
  TextWriter writer;
  ASSERT_TRUE(create_writer(writer, path).ok());
  write_line(writer, "\xc9\xcd\xbb \x80\xff");
  write_text(writer, "no end, ");
  write_line(writer, "then end");
  write_line(writer);
  std::string big(200000, '\xdb');  // more than the write buffer
  write_line(writer, big);
  close_writer(writer);
  ASSERT_TRUE(append_writer(writer, path).ok());
  write_line(writer, "appended");
  EXPECT_TRUE(close_writer_quietly(writer).ok());

  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, "\xc9\xcd\xbb \x80\xff\r\nno end, then end\r\n\r\n" + big + "\r\nappended\r\n");
}

// Reading a reader that is not open (never opened, failed to open, closed)
// is a failed read, not a crash: its buffers may never have been sized.
TEST_F(TextFileTest, ReadingAReaderThatIsNotOpenIsAReadFault) {
  std::string_view line;
  LineReader never;
  EXPECT_EQ(run_to_end([&] { read_line(never, line); }), 100);
  LineReader failed;
  ASSERT_EQ(open_reader(failed, (dir / "missing").string()).failure.code, 2);
  EXPECT_EQ(run_to_end([&] { read_line(failed, line); }), 100);
  LineReader closed;
  ASSERT_TRUE(open_reader(closed, file_with("one\r\ntwo\r\n")).ok());
  ASSERT_TRUE(read_line(closed, line));
  EXPECT_TRUE(close_reader(closed).ok());
  EXPECT_EQ(run_to_end([&] { at_end(closed); }), 100);
}

// Both closes flush and close the same way; a failure leaves the writer
// closed, so a second close (the destructor's) does nothing.
TEST_F(TextFileTest, AFailedCloseStillClosesTheWriter) {
  TextWriter writer;
  ASSERT_TRUE(create_writer(writer, "/dev/full").ok());
  write_line(writer, "lost");
  EXPECT_EQ(close_writer_quietly(writer).failure.code, 101);
  EXPECT_FALSE(writer_is_open(writer));
  EXPECT_TRUE(close_writer_quietly(writer).ok());

  ASSERT_TRUE(create_writer(writer, "/dev/full").ok());
  write_line(writer, "lost");
  EXPECT_EQ(run_to_end([&] { close_writer(writer); }), 101);
  EXPECT_FALSE(writer_is_open(writer));
  EXPECT_EQ(run_to_end([&] { close_writer(writer); }), 0);
}

}  // namespace

// The bytes write_line gives for each line the reader reads.
std::string rewritten(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

class TailCopyTest : public TextFileTest {
 protected:
  // Copies `path` from `offset` to its end, block by block, into "out".
  std::string copied(const std::string& path, int64_t offset, TailCopy* kept = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const std::string out_path = (dir / "out").string();
    TextWriter out;
    EXPECT_TRUE(create_writer(out, out_path).ok());
    TailCopy copy = tail_copy(fd, offset);
    while (copy_block(copy, out)) {
    }
    copy_to_end(copy, out);
    close_writer(out);
    ::close(fd);
    if (kept != nullptr)
      *kept = copy;
    std::ifstream in(out_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // What a copy has written to "out" so far.
  std::string written_so_far(TextWriter& out) {
    if (writer_is_open(out)) {
      EXPECT_TRUE(sync_writer(out).ok());
    }
    std::ifstream in(dir / "out", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A copy gives the bytes that reading the lines and writing each one would
// give, and counts the same lines, for every kind of line end.
TEST_F(TailCopyTest, CopiesAsReadingAndWritingLines) {
  const std::string inputs[] = {
      "a\nb\n",
      "a\r\nb\r\n",
      "a\r\nb",
      "a\r",
      "a\rb\rc\r\n",
      "a\r\r\nb\r\r",
      "a\r\n\r\n\nb\n",
      "a\r\nb\x1a"
      "c\r\nd\r\n",
      "\x1a"
      "a\r\n",
      "",
      "\xb3\xc4\xff\r\n",
      std::string(3 * (1 << 20) + 5, 'x') + "\r\n" + std::string(1 << 20, 'y') + "\n\r",
  };
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 40)));
    const Lines lines = lines_of(bytes);
    TailCopy copy;
    EXPECT_EQ(copied(file_with(bytes), 0, &copy), rewritten(lines));
    EXPECT_EQ(copy.lines, static_cast<int64_t>(lines.size()));
  }
}

// The reader tells where each line begins and where its reading stands, so a
// copy can start at a line it read.
TEST_F(TailCopyTest, StartsAtALineTheReaderRead) {
  const std::string bytes = "first\r\n" + std::string(1 << 21, 'l') + "\nthird\r\nfourth";
  const std::string path = file_with(bytes);
  LineReader reader;
  ASSERT_TRUE(open_reader(reader, path).ok());
  limit_line_length(reader, 200);
  std::string_view line;
  ASSERT_TRUE(read_line(reader, line));
  EXPECT_EQ(line_offset(reader), 0);
  EXPECT_EQ(next_offset(reader), 7);
  ASSERT_TRUE(read_line(reader, line));
  EXPECT_EQ(line.size(), 200u);
  EXPECT_EQ(line_offset(reader), 7);
  ASSERT_TRUE(read_line(reader, line));
  EXPECT_EQ(line, "third");
  const int64_t third = line_offset(reader);
  EXPECT_EQ(third, 7 + (1 << 21) + 1);
  EXPECT_EQ(copied(path, third), "third\r\nfourth\r\n");
  ASSERT_TRUE(read_line(reader, line));
  EXPECT_EQ(next_offset(reader), static_cast<int64_t>(bytes.size()));
}

// A copy taken up again copies what was appended meanwhile. While a writer
// has the file open, a copy that reaches the end of the file inside a line
// copies nothing of that line, however it was cut (in a CR LF, in a line
// longer than a block, in an empty file's first line), and the line comes
// whole once its LF is there: never in two parts.
TEST_F(TailCopyTest, TakenUpAgainCopiesOnlyWholeLines) {
  const std::string long_line(300 << 10, 'x');
  struct Case {
    const char* what;
    std::string first;     // in the file at the first copy
    std::string appended;  // what the writer appends then
    std::string copied_first;
    std::string copied_then;
    int64_t lines_first;
    int64_t lines_then;
  } cases[] = {
      {"a half-written line", "one\r\ntw", "o\nthree\r\n", "one\r\n", "one\r\ntwo\r\nthree\r\n", 1,
       3},
      {"cut between CR and LF", "one\r\ntwo\r", "\n", "one\r\n", "one\r\ntwo\r\n", 1, 2},
      {"the first line of an empty file", "", "one\r\n", "", "one\r\n", 0, 1},
      {"a first half only", "on", "e\r\n", "", "one\r\n", 0, 1},
      {"a line longer than a block", "one\r\n" + long_line, "y\n", "one\r\n",
       "one\r\n" + long_line + "y\r\n", 1, 2},
      {"LF alone", "one\ntw", "o\n", "one\r\n", "one\r\ntwo\r\n", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = file_with(c.first);
    const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    const int fd = ::open(path.c_str(), O_RDONLY);
    TextWriter out;
    ASSERT_TRUE(create_writer(out, (dir / "out").string()).ok());
    TailCopy copy = tail_copy(fd, 0);
    while (copy_block(copy, out)) {
    }
    EXPECT_EQ(written_so_far(out), c.copied_first);
    EXPECT_EQ(copy.lines, c.lines_first);
    ASSERT_EQ(::write(writer, c.appended.data(), c.appended.size()),
              static_cast<ssize_t>(c.appended.size()));
    while (copy_block(copy, out)) {
    }
    EXPECT_EQ(written_so_far(out), c.copied_then);
    EXPECT_EQ(copy.lines, c.lines_then);
    copy_to_end(copy, out);  // nothing is left over
    close_writer(out);
    EXPECT_EQ(written_so_far(out), c.copied_then);
    ::close(fd);
    ::close(writer);
  }
}

// The end of the file ends a line only when the line cannot go on: the
// final copy ends it at once, and a plain copy once no process has the
// file open for writing any more (where the host can tell: file_lease.h).
// Taking lines for one write gives the same bytes.
TEST_F(TailCopyTest, AnUnfinishedLastLineIsEndedWhenItCannotGoOn) {
  const std::string path = file_with("one\r\ntw");
  const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
  const int fd = ::open(path.c_str(), O_RDONLY);
  {
    TextWriter out;
    ASSERT_TRUE(create_writer(out, (dir / "out").string()).ok());
    TailCopy copy = tail_copy(fd, 0);
    copy_to_end(copy, out);
    EXPECT_EQ(written_so_far(out), "one\r\ntw\r\n");
    EXPECT_EQ(copy.lines, 2);
  }
  for (const bool to_end : {false, true}) {
    TailCopy copy = tail_copy(fd, 0);
    std::string text;
    EXPECT_EQ(take_lines(copy, text, to_end), 1);
    EXPECT_EQ(take_lines(copy, text, to_end), to_end ? 1 : 0);
    EXPECT_EQ(text, to_end ? "one\r\ntw\r\n" : "one\r\n");
  }
  ::close(writer);
  if (writers_of(fd) == Writers::kUnknown) {
    ::close(fd);
    GTEST_SKIP() << "this file system cannot tell whether a file is open for writing";
  }
  TextWriter out;
  ASSERT_TRUE(create_writer(out, (dir / "out").string()).ok());
  TailCopy copy = tail_copy(fd, 0);
  while (copy_block(copy, out)) {
  }
  EXPECT_EQ(written_so_far(out), "one\r\ntw\r\n");
  EXPECT_EQ(copy.lines, 2);
  ::close(fd);
}

// One line, its end included, however long; one is added at the end of the
// file.
TEST_F(TailCopyTest, CopiesOneLine) {
  const std::string longest(3 << 20, 'x');
  const std::string path = file_with(longest + "\nnext\r\n");
  const int fd = ::open(path.c_str(), O_RDONLY);
  const std::string out_path = (dir / "out").string();
  TextWriter out;
  ASSERT_TRUE(create_writer(out, out_path).ok());
  TailCopy copy = tail_copy(fd, 0);
  copy_line(copy, out);
  EXPECT_EQ(copy.offset, static_cast<int64_t>(longest.size() + 1));
  copy_line(copy, out);
  copy_line(copy, out);  // nothing left: nothing written
  close_writer(out);
  ::close(fd);
  std::ifstream in(out_path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), longest + "\r\nnext\r\n");
}
