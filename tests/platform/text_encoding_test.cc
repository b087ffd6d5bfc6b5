/*
 * Tests how a text's encoding is told, UTF-8 or code page 437, and how UTF-8 is turned into code
 * page 437 bytes. One table of texts with expected encodings drives the scan twice, once over the
 * whole text and once in small blocks that carry untaken bytes forward. The conversion is then
 * checked by itself, including its limit in characters. Last, a fixture writes real files and
 * reads them back through a TextReader, which must be opened, then started with a line limit,
 * before its lines are read.
 */
#include "platform/text_encoding.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kMark = "\xEF\xBB\xBF";
// "Café" and "Ñet" in code page 437 and in UTF-8.
const std::string kCafeCp437 = "Caf\x82";
const std::string kCafeUtf8 = "Caf\xC3\xA9";
// The literal is split because a hex escape takes in every hex digit that follows: the "e" of "et"
// would become part of the escape.
const std::string kNetCp437 = std::string("\xA5") + "et";
const std::string kNetUtf8 = std::string("\xC3\x91") + "et";

// Every character of code page 437 beyond ASCII, in UTF-8, in the order of
// their bytes 0x80-0xFF.
std::string upper_half_in_utf8() {
  std::string text;
  // The counter is an int because an unsigned char could never exceed 0xFF, and the loop would not
  // end.
  for (int b = 0x80; b <= 0xFF; ++b)
    text += cp437_to_utf8(static_cast<unsigned char>(b));
  return text;
}

// Gives the 128 bytes 0x80-0xFF in the same order as upper_half_in_utf8, so the two strings match
// character for character and one serves as the expected conversion of the other.
std::string upper_half_in_cp437() {
  std::string text;
  for (int b = 0x80; b <= 0xFF; ++b)
    text += static_cast<char>(b);
  return text;
}

struct EncodingCase {
  const char* what;
  std::string text;
  TextEncoding encoding;
};

// UTF-8 needs a mark at the start, or at least one character beyond ASCII with all such characters
// found in code page 437's upper half. One exception turns the whole text into code page 437:
// "Caf\xC3\xA9" alone passes, but a euro sign after it does not. The rows use the strings defined
// above, which must stay above to be initialised first.
const std::vector<EncodingCase> kEncodingCases = {
    {"an empty text", "", TextEncoding::kCp437},
    {"ASCII alone reads the same either way", "The Lantern Room BBS\r\nRime\r\n",
     TextEncoding::kCp437},
    {"a letter in UTF-8", kCafeUtf8 + " BBS\r\n", TextEncoding::kUtf8},
    {"every character of code page 437 in UTF-8", upper_half_in_utf8(), TextEncoding::kUtf8},
    {"a no-break space, the last byte's character", "a\xC2\xA0z", TextEncoding::kUtf8},
    {"a mark before ASCII", kMark + "Rime\r\n", TextEncoding::kUtf8},
    {"a mark alone", kMark, TextEncoding::kUtf8},
    {"a mark before a character code page 437 lacks", kMark + "\xE2\x82\xAC", TextEncoding::kUtf8},
    {"a mark before bytes that are no UTF-8", kMark + "Caf\x82", TextEncoding::kUtf8},
    {"a letter in code page 437", kCafeCp437 + " BBS\r\n", TextEncoding::kCp437},
    {"every byte of code page 437's upper half", upper_half_in_cp437(), TextEncoding::kCp437},
    {"a letter, then the euro sign", "Caf\xC3\xA9 \xE2\x82\xAC\r\n", TextEncoding::kCp437},
    {"an emoji", "Caf\xC3\xA9 \xF0\x9F\x98\x80", TextEncoding::kCp437},
    {"a symbol shown for a control byte", "\xE2\x98\xBA", TextEncoding::kCp437},
    {"an overlong form of a letter", "Caf\xC3\xA9 \xC0\xA9", TextEncoding::kCp437},
    {"an overlong form of ASCII", "\xE0\x81\x81", TextEncoding::kCp437},
    {"a surrogate", "Caf\xC3\xA9 \xED\xA0\x80", TextEncoding::kCp437},
    {"a character cut short at the end", "Caf\xC3\xA9\xC3", TextEncoding::kCp437},
    {"a character cut short before ASCII", "Caf\xC3\xA9\xE2\x94x", TextEncoding::kCp437},
    {"a lone continuation byte", "Caf\xC3\xA9\xA9", TextEncoding::kCp437},
    {"a mark that is not at the start", "x" + kMark, TextEncoding::kCp437},
    {"a mark cut short", "\xEF\xBB", TextEncoding::kCp437},
};

// Feeds the scan as a reader of a file would: bytes the scan did not take stay in front of the
// next block. With blocks of 2, a mark arrives as EF BB, then as EF BB BF. The block size must be
// at least 1, or a text that is not empty never ends.
TextEncoding encoding_in_blocks(std::string_view text, size_t block_size) {
  EncodingScan scan;
  std::string pending;
  size_t at = 0;
  bool last = false;
  // The loop runs at least once, so an empty text still gets its one call with `last` set.
  while (!last) {
    pending += text.substr(at, block_size);
    at += block_size;
    last = at >= text.size();
    const size_t taken = scan_encoding(scan, pending, last);
    // A UTF-8 character has at most four bytes, so an unfinished one holds back three at most.
    EXPECT_LE(pending.size() - taken, 3u);
    pending.erase(0, taken);
  }
  // The last call has nothing to wait for, so it must take even a character cut short.
  EXPECT_TRUE(pending.empty());
  return scanned_encoding(scan);
}

TEST(ScanEncoding, TheWholeTextDecides) {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.what);
    EncodingScan scan;
    EXPECT_EQ(scan_encoding(scan, c.text, true), c.text.size());
    EXPECT_EQ(scanned_encoding(scan), c.encoding);
  }
}

// A character cut by the end of a block is looked at with the next one.
TEST(ScanEncoding, TheSameInBlocksOfAnySize) {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.what);
    // Size 1 splits every character of several bytes; size 5 is longer than any single character.
    for (size_t block_size = 1; block_size <= 5; ++block_size)
      EXPECT_EQ(encoding_in_blocks(c.text, block_size), c.encoding) << block_size;
  }
}

TEST(ScanEncoding, DecidesAtAMarkOrTheFirstByteThatIsNoSuchUtf8) {
  EncodingScan marked;
  EXPECT_EQ(scan_encoding(marked, "\xEF\xBB", false), 0u);  // perhaps a mark: wait for more
  EXPECT_FALSE(scan_decided(marked));
  // The first call took nothing, so its two bytes are offered again here, now with the third.
  EXPECT_EQ(scan_encoding(marked, kMark, false), 3u);
  EXPECT_TRUE(scan_decided(marked));
  EncodingScan rejected;
  EXPECT_EQ(scan_encoding(rejected, "Caf\x82\xC3", false), 5u);  // the rest does not matter
  EXPECT_TRUE(scan_decided(rejected));
  EncodingScan open;
  // Five of the six bytes are taken; the final C3 may begin a letter. The scan stays undecided
  // because a later byte could still rule UTF-8 out.
  EXPECT_EQ(scan_encoding(open, "Caf\xC3\xA9\xC3", false), 5u);
  EXPECT_FALSE(scan_decided(open));
}

TEST(AppendCp437, EveryCharacterOfTheUpperHalfToItsByte) {
  std::string out;
  append_cp437(out, upper_half_in_utf8(), 1000);
  EXPECT_EQ(out, upper_half_in_cp437());
}

// A well-formed character that has no byte gives one question mark whatever its length, and so
// does a character cut short. Bytes that can't form a character give one each: ED A0 80 becomes
// three.
TEST(AppendCp437, WhatCodePage437LacksBecomesAQuestionMark) {
  struct Case {
    const char* what;
    std::string_view utf8;
    std::string_view cp437;
  };
  const Case cases[] = {
      {"ASCII, control bytes included", std::string_view("a\0\x01\x7F", 4),
       std::string_view("a\0\x01\x7F", 4)},
      {"the euro sign", "5 \xE2\x82\xAC", "5 ?"},
      {"an emoji of four bytes", "\xF0\x9F\x98\x80!", "?!"},
      {"a mark inside the text", "a\xEF\xBB\xBF", "a?"},
      {"a code page 437 letter among UTF-8", "Caf\x82 \xC3\xA9", "Caf? \x82"},
      {"a character cut short before ASCII", "\xE2\x94x", "?x"},
      {"a character cut short at the end", "\xC3\xA9\xF0\x9F\x98", "\x82?"},
      {"an overlong form, byte by byte", "\xC0\xA9", "??"},
      {"a surrogate, byte by byte", "\xED\xA0\x80", "???"},
  };
  for (const Case& c : cases) {
    // Text already in the output shows that the conversion appends and does not overwrite.
    std::string out = "kept ";
    append_cp437(out, c.utf8, 100);
    EXPECT_EQ(out, "kept " + std::string(c.cp437)) << c.what;
  }
}

TEST(AppendCp437, CountsCharactersNotBytes) {
  std::string out;
  // The limit of 4 is used up by é, ╔, the emoji and z, ten bytes in all, so the final é is left
  // out. A character that becomes a question mark counts too.
  append_cp437(out, "\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80z\xC3\xA9", 4);
  EXPECT_EQ(out, "\x82\xC9?z");
}

// Files read through a TextReader, line by line.
class TextReaderTest : public testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("text-encoding"); }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> lines_of(const std::string& bytes, size_t characters = 20) {
    const fs::path path = dir / "TEXT.CFG";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    TextReader reader;
    EXPECT_TRUE(open_reader(reader.lines, path.string()).ok());
    EXPECT_TRUE(start_text(reader, characters).ok());
    std::vector<std::string> lines;
    std::string_view line;
    while (read_text_line(reader, line))
      lines.emplace_back(line);
    EXPECT_TRUE(close_reader(reader.lines).ok());
    return lines;
  }

  fs::path dir;
};

TEST_F(TextReaderTest, LinesInCodePage437) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Letters of two bytes, each beginning at an odd offset: a block of any
  // even size ends inside one of them.
  std::string odd_letters = "a";
  std::vector<std::string> odd_lines = {"a" + std::string(19, '\x82')};
  // The first line has 1 + 80 + 2 = 83 bytes and the later ones 82, so each line's letters begin
  // at an odd offset.
  for (int k = 0; k < 1000; ++k) {
    for (int j = 0; j < 40; ++j)
      odd_letters += "\xC3\xA9";
    odd_letters += "\r\n";
    if (k > 0)
      odd_lines.push_back(std::string(20, '\x82'));
  }
  // The encoding is settled for the whole file before the first line is handed out: a euro sign
  // after a megabyte of x leaves even the first line unconverted. Bytes behind a Ctrl-Z have no
  // say in it.
  const Case cases[] = {
      {"code page 437, as it is",
       kCafeCp437 + " BBS\r\n" + kNetCp437 + "\r\n",
       {kCafeCp437 + " BBS", kNetCp437}},
      {"UTF-8, converted",
       kCafeUtf8 + " BBS\r\n" + kNetUtf8 + "\r\n",
       {kCafeCp437 + " BBS", kNetCp437}},
      {"UTF-8 after a mark, the mark dropped",
       kMark + kCafeUtf8 + "\r\nRime",
       {kCafeCp437, "Rime"}},
      {"a mark alone", kMark, {}},
      {"after a mark, what code page 437 lacks as ?",
       kMark + "5 \xE2\x82\xAC\r\n" + kCafeCp437,
       {"5 ?", "Caf?"}},
      {"a character code page 437 lacks: every line as it is",
       kCafeUtf8 + "\r\n5 \xE2\x82\xAC\r\n",
       {kCafeUtf8, "5 \xE2\x82\xAC"}},
      {"code page 437 lines cut by bytes",
       std::string(30, '\xC3') + "x\r\nnext",
       {std::string(20, '\xC3'), "next"}},
      {"UTF-8 lines cut by characters",
       [] {
         std::string line;
         // Thirty characters make 90 bytes; a cut at 20 bytes would fall inside the seventh
         // character.
         for (int k = 0; k < 30; ++k)
           line += "\xE2\x95\x90";  // ═
         return line + "\r\nnext\r\n";
       }(),
       {std::string(20, '\xCD'), "next"}},
      {"characters across the edges of the blocks looked at", odd_letters, odd_lines},
      {"a character code page 437 lacks far into the file",
       kCafeUtf8 + "\r\n" + std::string(1 << 20, 'x') + "\r\n\xE2\x82\xAC",
       {kCafeUtf8, std::string(20, 'x'), "\xE2\x82\xAC"}},
      {"bytes after a Ctrl-Z are not the file's", kCafeUtf8 + "\x1A\xE2\x82\xAC\x82", {kCafeCp437}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lines_of(c.bytes), c.lines);
  }
}

// A read that fails while the encoding is told is noted under the name the
// file was opened as, like every other failure of the reader: the line on
// standard error names that file, not the one whose failure came before.
TEST_F(TextReaderTest, AFailedReadIsNotedUnderTheFilesName) {
  TextReader older;
  // This failure is noted first, so a message that still named MISSING.CFG would show up below.
  ASSERT_FALSE(open_reader(older.lines, (dir / "MISSING.CFG").string()).ok());
  TextReader reader;
  // A directory opens, and every read of it fails (EISDIR).
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The name passed here differs from the directory's real path, so the expected message can only
  // come from this argument.
  start_reader(reader.lines, fd, "C:\\BBS\\VANTOLE.CFG");
  const Result<void> started = start_text(reader, 20);
  EXPECT_EQ(started.failure.code, kAccessDenied);
  EXPECT_EQ(started.failure.host_errno, EISDIR);
  const FailedCall noted = last_failed_call();
  EXPECT_EQ(noted.code, started.failure.code);
  EXPECT_EQ(failed_call_text(noted), "cannot read C:\\BBS\\VANTOLE.CFG: Is a directory");
}

}  // namespace
