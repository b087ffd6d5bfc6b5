/*
 * Checks both directions between code page 437 bytes and Unicode. cp437_to_utf8 gives a printable
 * character for every byte, control codes included; cp437_from_unicode gives a byte or -1. They
 * are inverses for the upper half but not for control codes: 0x01 is shown as a face, yet the face
 * leads to no byte.
 */
#include "platform/cp437.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

TEST(Cp437ToUtf8, ControlRangeAndSpecialPlaces) {
  struct Case {
    unsigned char ch;
    const char* text;
  };
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"},
      {0x1A, "→"}, {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x5C, "\\"},
      {0x7E, "~"}, {0x7F, "⌂"}, {0xB3, "│"}, {0xC4, "─"}, {0xDA, "┌"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(cp437_to_utf8(c.ch), c.text) << int{c.ch};
  // Printable ASCII must come out as the same single byte.
  for (int b = 0x20; b < 0x7F; ++b) {
    EXPECT_EQ(std::string(cp437_to_utf8(static_cast<unsigned char>(b))),
              std::string(1, static_cast<char>(b)));
  }
}

// The upper half agrees with the C library's own code page 437 converter.
TEST(Cp437ToUtf8, UpperHalfMatchesTheCLibrarysTable) {
  iconv_t converter = ::iconv_open("UTF-8", "CP437");
  // iconv_open returns -1 cast to iconv_t when the system has no such converter; there is then
  // nothing to compare with, so the test is skipped, not failed.
  if (converter == reinterpret_cast<iconv_t>(-1))
    GTEST_SKIP() << "no CP437 converter";
  for (int b = 0x80; b <= 0xFF; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    ASSERT_NE(::iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<size_t>(-1));
    // iconv lowers out_left by the bytes it writes, so the difference is the character's length: a
    // box line takes three bytes and leaves 5 of the 8.
    EXPECT_EQ(std::string(cp437_to_utf8(static_cast<unsigned char>(b))),
              std::string(out, sizeof out - out_left))
        << std::hex << b;
  }
  ::iconv_close(converter);
}

// Every byte becomes one printable character: nothing a terminal acts on.
TEST(Cp437ToUtf8, NoControlCharacterReachesTheTerminal) {
  for (int b = 0; b <= 0xFF; ++b) {
    std::string text = cp437_to_utf8(static_cast<unsigned char>(b));
    ASSERT_FALSE(text.empty()) << b;
    auto lead = static_cast<unsigned char>(text[0]);
    EXPECT_GE(lead, 0x20) << b;
    EXPECT_NE(lead, 0x7F) << b;
    // No C1 control (U+0080..U+009F is 0xC2 0x80..0x9F in UTF-8).
    if (lead == 0xC2) {
      // The lowest value that passes is that of 0xFF, shown as U+00A0, which is 0xC2 0xA0.
      EXPECT_GE(static_cast<unsigned char>(text[1]), 0xA0) << b;
    }
  }
}

// The character of every byte beyond ASCII leads back to the byte.
TEST(Cp437FromUnicode, EveryByteOfTheUpperHalfFromItsCharacter) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const Utf8Char ch = decode_utf8(cp437_to_utf8(static_cast<unsigned char>(b)));
    ASSERT_TRUE(ch.valid) << std::hex << b;
    EXPECT_EQ(cp437_from_unicode(ch.code_point), b) << std::hex << b;
  }
  // Below 0x80 the code point is the byte itself, control codes included: U+0001 gives 1.
  for (int b = 0; b < 0x80; ++b)
    EXPECT_EQ(cp437_from_unicode(static_cast<char32_t>(b)), b);
}

// A symbol shown for a control byte must not lead back to it, or a visible character would turn
// into a line end or a Ctrl-Z. Look-alikes are not merged either: the sharp s has byte 0xE1, beta
// has none.
TEST(Cp437FromUnicode, CharactersWithoutAForm) {
  struct Case {
    const char* what;
    char32_t code_point;
  };
  const Case cases[] = {
      {"the euro sign", U'\u20AC'},
      {"the byte-order mark", U'\uFEFF'},
      {"an emoji", U'\U0001F600'},
      {"a letter of another code page", U'\u0102'},
      {"a C1 control", U'\u0080'},
      {"beta, which looks like the table's sharp s", U'\u03B2'},
      {"the symbol shown for 0x01", U'\u263A'},
      {"the symbol shown for a line end", U'\u25D9'},
      {"the symbol shown for a Ctrl-Z", U'\u2192'},
      {"the symbol shown for 0x7F", U'\u2302'},
      {"the last code point", U'\U0010FFFF'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cp437_from_unicode(c.code_point), -1) << c.what;
}

}  // namespace
