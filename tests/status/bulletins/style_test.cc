/*
 * Checks the building blocks the bulletins share: the display format keywords, the colours and
 * rule characters of each format, the colour of a count, and the lines that carry the system name
 * and the credit. display_style turns a format and a tone into a style, and the line writers take
 * that style with a width and send their text to a TextWriter. Expected lines are put together
 * from the same parts, colour code, rule characters and text, so a wrong length or a misplaced
 * colour shows up as a difference.
 */
#include "status/bulletins/style.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "status/bulletins/bulletin_fixture.h"

namespace {

using namespace std::string_literals;
using enum ColourSlot;

// These are the double and single horizontal line characters of the DOS code page, one byte each,
// so a rule's size in bytes is also its width in columns.
const std::string kDoubleBox = "\xCD";
const std::string kSingleBox = "\xC4";
const std::string kColumnHeader =
    " Conference             Today      Conference             Today      ";

using Colours = std::array<std::string, kColourSlots>;  // White .. Blue

struct FormatCase {
  DisplayFormat format;
  bool bright;
  Colours colours;
  std::string double_char;
  std::string single_char;
};

// The last hex digit is the text colour. A normal colour is the bright one less 8, as in 0F and 07
// for White.
const Colours kPcbBright = {"@X0F", "@X0E", "@X0D", "@X0C", "@X0B", "@X0A", "@X09"};
const Colours kPcbNormal = {"@X07", "@X06", "@X05", "@X04", "@X03", "@X02", "@X01"};
// The leading 0 resets earlier attributes, and the last number sets the tone, 1 for bright and 2
// for normal. Bright White carries no colour number, while normal White has 37.
const Colours kAnsiBright = {"\x1b[0;1;1m",  "\x1b[0;33;1m", "\x1b[0;35;1m", "\x1b[0;31;1m",
                             "\x1b[0;36;1m", "\x1b[0;32;1m", "\x1b[0;34;1m"};
const Colours kAnsiNormal = {"\x1b[0;37;2m", "\x1b[0;33;2m", "\x1b[0;35;2m", "\x1b[0;31;2m",
                             "\x1b[0;36;2m", "\x1b[0;32;2m", "\x1b[0;34;2m"};
const Colours kNone = {};

// Rule characters depend on the format and not on the tone. The suffix 2 does not mean the same
// everywhere: PCB has the line characters and PCB2 the plain ones, while for ANSI and ASCII it is
// the other way round.
const FormatCase kFormats[] = {
    {DisplayFormat::kPcb, true, kPcbBright, kDoubleBox, kSingleBox},
    {DisplayFormat::kPcb, false, kPcbNormal, kDoubleBox, kSingleBox},
    {DisplayFormat::kPcb2, true, kPcbBright, "=", "-"},
    {DisplayFormat::kPcb2, false, kPcbNormal, "=", "-"},
    {DisplayFormat::kAnsi, true, kAnsiBright, "=", "-"},
    {DisplayFormat::kAnsi, false, kAnsiNormal, "=", "-"},
    {DisplayFormat::kAnsi2, true, kAnsiBright, kDoubleBox, kSingleBox},
    {DisplayFormat::kAnsi2, false, kAnsiNormal, kDoubleBox, kSingleBox},
    {DisplayFormat::kAscii, true, kNone, "=", "-"},
    {DisplayFormat::kAscii, false, kNone, "=", "-"},
    {DisplayFormat::kAscii2, true, kNone, kDoubleBox, kSingleBox},
    {DisplayFormat::kAscii2, false, kNone, kDoubleBox, kSingleBox},
};

std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += piece;
  return text;
}

using StyleTest = BulletinTest;

TEST(DisplayFormatNamed, TheSixKeywordsExactly) {
  EXPECT_EQ(display_format_named("PCB"), DisplayFormat::kPcb);
  EXPECT_EQ(display_format_named("PCB2"), DisplayFormat::kPcb2);
  EXPECT_EQ(display_format_named("ANSI"), DisplayFormat::kAnsi);
  EXPECT_EQ(display_format_named("ANSI2"), DisplayFormat::kAnsi2);
  EXPECT_EQ(display_format_named("ASCII"), DisplayFormat::kAscii);
  EXPECT_EQ(display_format_named("ASCII2"), DisplayFormat::kAscii2);
  // The near misses cover lower case, a trailing space, an empty word, an unknown digit and one
  // digit too many. No keyword is accepted by its beginning alone.
  for (const char* other : {"pcb", "PCB ", "", "ANSI3", "ASCII22"})
    EXPECT_EQ(display_format_named(other), std::nullopt) << other;
}

TEST(DisplayStyle, ColoursRulesAndHeadingForEveryFormatAndTone) {
  for (const FormatCase& c : kFormats) {
    // The tone takes the lowest bit, so each pair of format and tone has its own number in a
    // failure message.
    SCOPED_TRACE(static_cast<int>(c.format) * 2 + c.bright);
    const BulletinStyle style = display_style(c.format, c.bright);
    for (size_t slot = 0; slot < kColourSlots; ++slot)
      EXPECT_EQ(style.colour.strings[slot], c.colours[slot]) << "slot " << slot;
    EXPECT_EQ(style.double_rule, repeated(c.double_char, 79));
    EXPECT_EQ(style.single_rule, repeated(c.single_char, 79));
    EXPECT_EQ(style.column_header, kColumnHeader);
  }
  EXPECT_EQ(kColumnHeader.size(), 69u);
  // Without a colour number the sequence is 8 bytes long; the two digits of 33 in place of the
  // single 1 make Yellow 9.
  EXPECT_EQ(display_style(DisplayFormat::kAnsi, true).colour[White].size(), 8u);  // no number
  EXPECT_EQ(display_style(DisplayFormat::kAnsi, true).colour[Yellow].size(), 9u);
}

TEST(CountColour, Thresholds) {
  // Each limit is tested from both sides: Magenta starts at 1,000 and Red at 4,000. Negative
  // counts are Cyan, and the extremes of the type show that no arithmetic on the count overflows.
  const struct {
    int32_t count;
    ColourSlot slot;
  } cases[] = {{999, Cyan}, {1000, Magenta}, {3999, Magenta},  {4000, Red},
               {0, Cyan},   {-5, Cyan},      {INT32_MAX, Red}, {INT32_MIN, Cyan}};
  for (const auto& c : cases)
    EXPECT_EQ(count_colour(c.count), c.slot) << c.count;
}

TEST_F(StyleTest, SystemNameRuleCentresTheNameInTheWidth) {
  // The two runs share what the name and its parentheses leave: 76 - 2 - 15 = 59 gives 29 on the
  // left and 30 on the right. A name of 75 characters would leave -1, which counts as none, and
  // the line then becomes wider than asked for.
  const struct {
    int width;
    std::string name;
    int left;
    int right;
  } cases[] = {
      {76, "Lighthouse Cove", 29, 30},                     // W - n odd: the right run is one longer
      {76, "Lighthouse Coves", 29, 29},                    // W - n even
      {67, "Lighthouse Cove", 25, 25},  {76, "", 37, 37},  // "()" centred
      {76, std::string(74, 'n'), 0, 0},                    // exactly W - 2: no rule characters
      {76, std::string(75, 'n'), 0, 0},                    // longer: still no rule characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " '" + c.name + "'");
    const std::string line =
        written([&](TextWriter& out) { write_system_name_rule(out, style, c.width, c.name); });
    EXPECT_EQ(line, "@X0A" + repeated(kDoubleBox, c.left) + "(@X0C" + c.name + "@X0A)" +
                        repeated(kDoubleBox, c.right) + "\r\n");
  }
}

TEST_F(StyleTest, CreditLineFillsTheWidthAfterItsOffset) {
  const struct {
    int width;
    int offset;
    int after;
  } cases[] = {{76, 4, 58}, {67, 1, 52}};
  // The credit text with its parentheses has 14 characters, so the closing run is 76 - 4 - 14 =
  // 58, and 67 - 1 - 14 = 52.
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](TextWriter& out) { write_credit_line(out, style, c.width, c.offset); }),
              "@X0A" + repeated(kDoubleBox, c.offset) + "(@X0CVantole v3-B@X0A)" +
                  repeated(kDoubleBox, c.after) + "\r\n");
  }
}

// A table bulletin whose totals text nearly fills its width has offset 0;
// the line still fills the width, and so does a negative offset.
TEST_F(StyleTest, CreditLineWithoutLeadingRule) {
  use_format(DisplayFormat::kAscii, true);
  // Offset -1 must count as 0 in the closing run too. Taken as it is, it would give 63 rule
  // characters instead of 62 and a line one column too wide.
  for (int offset : {0, -1}) {
    EXPECT_EQ(written([&](TextWriter& out) { write_credit_line(out, style, 76, offset); }),
              "(Vantole v3-B)" + std::string(62, '=') + "\r\n")
        << offset;
  }
}

// Only the ANSI formats (ANSI2 included) reset the colours at the end of
// the credit line; the others end with the rule character.
TEST_F(StyleTest, CreditLineEndsWithTheResetInAnsiFormatsOnly) {
  const struct {
    DisplayFormat format;
    std::string colour_green;
    std::string colour_red;
    std::string rule_char;
    std::string ending;
  } cases[] = {
      {DisplayFormat::kPcb, "@X0A", "@X0C", kDoubleBox, ""},
      {DisplayFormat::kPcb2, "@X0A", "@X0C", "=", ""},
      {DisplayFormat::kAnsi, "\x1b[0;32;1m", "\x1b[0;31;1m", "=", "\x1b[0;m"},
      {DisplayFormat::kAnsi2, "\x1b[0;32;1m", "\x1b[0;31;1m", kDoubleBox, "\x1b[0;m"},
      {DisplayFormat::kAscii, "", "", "=", ""},
      {DisplayFormat::kAscii2, "", "", kDoubleBox, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    // The style has to be replaced before the line is written, since the writer takes both the
    // colours and the reset from it.
    use_format(c.format, true);
    EXPECT_EQ(written([&](TextWriter& out) { write_credit_line(out, style, 76, 4); }),
              c.colour_green + repeated(c.rule_char, 4) + "(" + c.colour_red + "Vantole v3-B" +
                  c.colour_green + ")" + repeated(c.rule_char, 58) + c.ending + "\r\n");
  }
  // The s suffix makes both sides std::string, so their bytes are compared and not the addresses
  // of two literals.
  EXPECT_EQ("\x1b[0;m"s, "\x1b\x5b\x30\x3b\x6d"s);
}

TEST_F(StyleTest, AsciiFormatsWriteNoColourBytes) {
  for (DisplayFormat format : {DisplayFormat::kAscii, DisplayFormat::kAscii2}) {
    use_format(format, true);
    const std::string text = written([&](TextWriter& out) {
      write_system_name_rule(out, style, kFullRuleWidth, "Lighthouse Cove");
      write_credit_line(out, style, kFullRuleWidth, 1);
    });
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("@X"), std::string::npos);
    // Each line ends in CR LF, so the two make 2 * 81 = 162 bytes. Any colour code left in would
    // raise the size.
    EXPECT_EQ(text.size(), 2 * (79 + 2u));  // two lines of exactly 79 characters
  }
}

TEST(Pieces, MeasuredWithoutTheirColours) {
  // Only the text parts count: 3 + 1 + 2 = 6, whatever the length of the colour strings beside
  // them.
  EXPECT_EQ(visible_length({{"@X0F", "abc"}, {{}, " "}, {"\x1b[0;31;1m", "de"}}), 6u);
  EXPECT_EQ(visible_length({}), 0u);
  EXPECT_EQ(spaces(0), "");
  EXPECT_EQ(spaces(-3), "");
  EXPECT_EQ(spaces(45), std::string(45, ' '));
  EXPECT_EQ(rule_run("=====", 3), "===");
  // A run is cut from an existing rule and cannot be longer than it, so asking for 9 of 5 gives 5.
  // Negative lengths give an empty string, which lets callers pass a computed width without
  // checking it first.
  EXPECT_EQ(rule_run("=====", 9), "=====");
  EXPECT_EQ(rule_run("=====", -1), "");
}

}  // namespace
