/*
 * Checks decode_utf8 from both sides: what it must accept and what it must refuse. One test builds
 * the UTF-8 form of each code point outside the surrogates with a local encoder and decodes it
 * again. The other two use byte strings written out by hand, so they do not depend on that
 * encoder. Each call decodes from the start of its text, and the length it reports is the part of
 * the text used up.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The standard's UTF-8 form of a code point, built from the bit layout of
// each length.
std::string encoded(char32_t code_point) {
  std::string bytes;
  if (code_point < 0x80) {
    // NUL goes in as a real byte, since the string carries its own size.
    bytes += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    bytes += static_cast<char>(0xC0 | (code_point >> 6));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    // U+20AC, for example: 0x20AC >> 12 is 2, giving E2; the middle six bits are 2, giving 82; the
    // low six are 0x2C, giving AC.
    bytes += static_cast<char>(0xE0 | (code_point >> 12));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (code_point >> 18));
    bytes += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return bytes;
}

TEST(DecodeUtf8, EveryCharacterFromItsOwnForm) {
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    // Surrogates have no UTF-8 form, yet encoded() would still build one (ED A0 80 for D800),
    // which the next test expects to be refused.
    if (code_point >= 0xD800 && code_point <= 0xDFFF)
      continue;
    // Followed by more text, which the character does not take.
    const std::string bytes = encoded(code_point) + "x";
    const Utf8Char ch = decode_utf8(bytes);
    // ASSERT ends the loop at the first failure, which spares the log over a million repeats.
    ASSERT_TRUE(ch.valid) << std::hex << uint32_t{code_point};
    ASSERT_EQ(uint32_t{ch.code_point}, uint32_t{code_point});
    ASSERT_EQ(ch.length, bytes.size() - 1) << std::hex << uint32_t{code_point};
  }
}

TEST(DecodeUtf8, BytesThatAreNoCharacter) {
  struct Case {
    const char* what;
    std::string_view bytes;
    size_t length;  // the bytes one replacement stands for
    bool cut_short;
  };
  // The length covers the bytes that could still begin a character: E2 82 before x gives 2, but ED
  // A0 gives 1, as ED allows only 80 to 9F next. cut_short is set only where the text ends inside
  // such a beginning.
  const Case cases[] = {
      {"a lone continuation byte", "\x80", 1, false},
      {"the last continuation byte", "\xBF", 1, false},
      {"overlong NUL", "\xC0\x80", 1, false},
      {"overlong of 7F", "\xC1\xBF", 1, false},
      {"overlong three bytes", "\xE0\x80\x80", 1, false},
      {"overlong of U+07FF", "\xE0\x9F\xBF", 1, false},
      {"overlong four bytes", "\xF0\x80\x80\x80", 1, false},
      {"overlong of U+FFFF", "\xF0\x8F\xBF\xBF", 1, false},
      {"the first surrogate", "\xED\xA0\x80", 1, false},
      {"the last surrogate", "\xED\xBF\xBF", 1, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 1, false},
      {"a lead byte of old five-byte forms", "\xF8\x88\x80\x80\x80", 1, false},
      {"FE", "\xFE", 1, false},
      {"FF", "\xFF", 1, false},
      {"a lead byte before ASCII", "\xC3x", 1, false},
      {"two of three bytes, then ASCII", "\xE2\x82x", 2, false},
      {"three of four bytes, then a lead byte", "\xF0\x9F\x98\xC3\xA9", 3, false},
      {"a lead byte at the end", "\xC3", 1, true},
      {"two of three bytes at the end", "\xE2\x82", 2, true},
      {"three of four bytes at the end", "\xF0\x9F\x98", 3, true},
      {"a surrogate's beginning at the end is none", "\xED\xA0", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Utf8Char ch = decode_utf8(c.bytes);
    EXPECT_FALSE(ch.valid);
    EXPECT_EQ(ch.length, c.length);
    EXPECT_EQ(ch.cut_short, c.cut_short);
  }
}

TEST(DecodeUtf8, EdgesOfEachLength) {
  struct Case {
    std::string_view bytes;
    char32_t code_point;
  };
  // The NUL row needs its explicit length, because a view made from the bare literal would stop at
  // the NUL and be empty.
  const Case cases[] = {
      {std::string_view("\0", 1), 0},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBB\xBF", 0xFEFF},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const Case& c : cases) {
    const Utf8Char ch = decode_utf8(c.bytes);
    EXPECT_TRUE(ch.valid) << std::hex << uint32_t{c.code_point};
    EXPECT_EQ(uint32_t{ch.code_point}, uint32_t{c.code_point});
    EXPECT_EQ(ch.length, c.bytes.size());
  }
}

}  // namespace
