#include "status/bulletins/style.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "status/bulletins/bulletin_fixture.h"

namespace {

using namespace std::string_literals;

const std::string kDoubleBox = "\xCD";
const std::string kSingleBox = "\xC4";
const std::string kColumnHeader =
    " Conference             Today      Conference             Today      ";

struct FormatCase {
  std::string keyword;
  bool bright;
  std::array<std::string, kColourSlots> colours;  // White .. Blue
  std::string double_char;
  std::string single_char;
  std::string working_format;
};

const std::array<std::string, kColourSlots> kPcbBright = {"@X0F", "@X0E", "@X0D", "@X0C",
                                                          "@X0B", "@X0A", "@X09"};
const std::array<std::string, kColourSlots> kPcbNormal = {"@X07", "@X06", "@X05", "@X04",
                                                          "@X03", "@X02", "@X01"};
const std::array<std::string, kColourSlots> kAnsiBright = {
    "\x1b[0;1;1m",  "\x1b[0;33;1m", "\x1b[0;35;1m", "\x1b[0;31;1m",
    "\x1b[0;36;1m", "\x1b[0;32;1m", "\x1b[0;34;1m"};
const std::array<std::string, kColourSlots> kAnsiNormal = {
    "\x1b[0;37;2m", "\x1b[0;33;2m", "\x1b[0;35;2m", "\x1b[0;31;2m",
    "\x1b[0;36;2m", "\x1b[0;32;2m", "\x1b[0;34;2m"};
const std::array<std::string, kColourSlots> kNone = {};

const FormatCase kFormats[] = {
    {"PCB", true, kPcbBright, kDoubleBox, kSingleBox, "PCB"},
    {"PCB", false, kPcbNormal, kDoubleBox, kSingleBox, "PCB"},
    {"PCB2", true, kPcbBright, "=", "-", "PCB2"},
    {"PCB2", false, kPcbNormal, "=", "-", "PCB2"},
    {"ANSI", true, kAnsiBright, "=", "-", "ANSI"},
    {"ANSI", false, kAnsiNormal, "=", "-", "ANSI"},
    {"ANSI2", true, kAnsiBright, kDoubleBox, kSingleBox, "ANSI"},
    {"ANSI2", false, kAnsiNormal, kDoubleBox, kSingleBox, "ANSI"},
    {"ASCII", true, kNone, "=", "-", "ASCII"},
    {"ASCII", false, kNone, "=", "-", "ASCII"},
    {"ASCII2", true, kNone, kDoubleBox, kSingleBox, "ASCII2"},
    {"ASCII2", false, kNone, kDoubleBox, kSingleBox, "ASCII2"},
};

std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += piece;
  return text;
}

using StyleTest = BulletinTest;

TEST_F(StyleTest, SetUpFillsColoursRulesAndHeadingForEveryFormatAndTone) {
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.keyword + (c.bright ? " bright" : " normal"));
    use_format(c.keyword, c.bright);
    const BulletinStyle& style = context->style;
    for (int slot = 0; slot < kColourSlots; ++slot)
      EXPECT_EQ(style.colour[slot], c.colours[slot]) << "slot " << slot;
    EXPECT_EQ(style.format, c.working_format);
    EXPECT_EQ(context->config.format_keyword, c.keyword);  // the configured keyword stays
    EXPECT_EQ(style.double_char, c.double_char);
    EXPECT_EQ(style.single_char, c.single_char);
    EXPECT_EQ(style.double_rule, repeated(c.double_char, 79));
    EXPECT_EQ(style.single_rule, repeated(c.single_char, 79));
    EXPECT_EQ(style.column_header, kColumnHeader);
  }
  EXPECT_EQ(kColumnHeader.size(), 69u);
  EXPECT_EQ(kAnsiBright[White].size(), 8u);  // bold on the default colour, no number
  EXPECT_EQ(kAnsiBright[Yellow].size(), 9u);
}

TEST_F(StyleTest, SetUpAgainRestoresWhatAWriterChanged) {
  use_format("ANSI2", true);
  BulletinStyle& style = context->style;
  style.double_rule.resize(67);
  style.single_rule.resize(48);
  style.column_header = "changed";
  style.format = "ANSI";
  set_up_display_format(style, context->config);
  EXPECT_EQ(style.double_rule, repeated(kDoubleBox, 79));
  EXPECT_EQ(style.single_rule, repeated(kSingleBox, 79));
  EXPECT_EQ(style.column_header, kColumnHeader);
  EXPECT_EQ(style.format, "ANSI");
}

TEST_F(StyleTest, CountColourThresholds) {
  const struct {
    int32_t count;
    ColourSlot slot;
  } cases[] = {{999, Cyan}, {1000, Magenta}, {3999, Magenta},  {4000, Red},
               {0, Cyan},   {-5, Cyan},      {INT32_MAX, Red}, {INT32_MIN, Cyan}};
  for (const auto& c : cases) {
    count_colour_for(context->style, c.count);
    EXPECT_EQ(context->style.count_colour, kPcbBright[c.slot]) << c.count;
  }
}

TEST_F(StyleTest, SystemNameRuleCentresTheNameInTheRuleWidth) {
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
    context->style.double_rule.resize(static_cast<size_t>(c.width));
    const std::string line =
        written([&](TextWriter& out) { write_system_name_rule(out, context->style, c.name); });
    EXPECT_EQ(line, "@X0A" + repeated(kDoubleBox, c.left) + "(@X0C" + c.name + "@X0A)" +
                        repeated(kDoubleBox, c.right) + "\r\n");
  }
}

TEST_F(StyleTest, CreditLineFillsTheRuleWidthAfterItsOffset) {
  context->style.double_rule.resize(76);
  EXPECT_EQ(written([&](TextWriter& out) { write_credit_line(out, context->style, 4); }),
            "@X0A" + repeated(kDoubleBox, 4) + "(@X0CVantole v3-B@X0A)" + repeated(kDoubleBox, 58) +
                "\r\n");

  context->style.double_rule.resize(67);
  EXPECT_EQ(written([&](TextWriter& out) { write_credit_line(out, context->style, 1); }),
            "@X0A" + kDoubleBox + "(@X0CVantole v3-B@X0A)" + repeated(kDoubleBox, 52) + "\r\n");
}

// A table bulletin whose totals text nearly fills its width has offset 0;
// the line still fills the width, and so does a negative offset.
TEST_F(StyleTest, CreditLineWithoutLeadingRule) {
  use_format("ASCII", true);
  context->style.double_rule.resize(76);
  for (int offset : {0, -1}) {
    EXPECT_EQ(written([&](TextWriter& out) { write_credit_line(out, context->style, offset); }),
              "(Vantole v3-B)" + std::string(62, '=') + "\r\n")
        << offset;
  }
}

// Only the ANSI formats (ANSI2 included) reset the colours at the end of
// the credit line; the others end with the rule character.
TEST_F(StyleTest, CreditLineEndsWithTheResetInAnsiFormatsOnly) {
  const struct {
    std::string keyword;
    std::string colour_green;
    std::string colour_red;
    std::string rule_char;
    std::string ending;
  } cases[] = {
      {"PCB", "@X0A", "@X0C", kDoubleBox, ""},
      {"PCB2", "@X0A", "@X0C", "=", ""},
      {"ANSI", "\x1b[0;32;1m", "\x1b[0;31;1m", "=", "\x1b[0;m"},
      {"ANSI2", "\x1b[0;32;1m", "\x1b[0;31;1m", kDoubleBox, "\x1b[0;m"},
      {"ASCII", "", "", "=", ""},
      {"ASCII2", "", "", kDoubleBox, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    use_format(c.keyword, true);
    context->style.double_rule.resize(76);
    EXPECT_EQ(written([&](TextWriter& out) { write_credit_line(out, context->style, 4); }),
              c.colour_green + repeated(c.rule_char, 4) + "(" + c.colour_red + "Vantole v3-B" +
                  c.colour_green + ")" + repeated(c.rule_char, 58) + c.ending + "\r\n");
  }
  EXPECT_EQ("\x1b[0;m"s, "\x1b\x5b\x30\x3b\x6d"s);
}

TEST_F(StyleTest, AsciiFormatsWriteNoColourBytes) {
  for (const std::string keyword : {"ASCII", "ASCII2"}) {
    use_format(keyword, true);
    const std::string text = written([&](TextWriter& out) {
      write_system_name_rule(out, context->style, "Lighthouse Cove");
      write_credit_line(out, context->style, 1);
    });
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << keyword;
    EXPECT_EQ(text.find("@X"), std::string::npos) << keyword;
    EXPECT_EQ(text.size(), 2 * (79 + 2u)) << keyword;  // two lines of exactly 79 characters
  }
}

TEST_F(StyleTest, WriteSpacesWritesNoneForANonPositiveCount) {
  EXPECT_EQ(written([](TextWriter& out) {
              write_spaces(out, 0);
              write_spaces(out, -3);
              write_text(out, "|");
              write_spaces(out, 45);
              write_text(out, "|");
            }),
            "|" + std::string(45, ' ') + "|");
}

}  // namespace
