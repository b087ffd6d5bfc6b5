/*
 * Checks how a bulletin's format is named and recognised. Keywords turn into formats and back,
 * detect_format picks one of the six from the bytes alone, and colour_codes_of reduces a format to
 * the kind of colour code it uses. The fixtures test detection on full bulletins, and short
 * strings test its edge cases.
 */
#include "lumivard/format_detect.h"

#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

TEST(FormatDetect, KeywordsInAnyCase) {
  // Only a whole keyword counts: a trailing space, an unknown number or an empty string gives no
  // format.
  struct Case {
    const char* keyword;
    std::optional<BulletinFormat> format;
  } cases[] = {
      {"PCB", BulletinFormat::kPcb},
      {"pcb2", BulletinFormat::kPcb2},
      {"Ansi", BulletinFormat::kAnsi},
      {"ANSI2", BulletinFormat::kAnsi2},
      {"ascii", BulletinFormat::kAscii},
      {"ASCII2", BulletinFormat::kAscii2},
      {"ANSI3", std::nullopt},
      {"", std::nullopt},
      {"PCB ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(format_of_keyword(c.keyword), c.format);
    // Without a format there is nothing to dereference. Otherwise the keyword of the format has to
    // lead back to the same format.
    if (c.format) {
      EXPECT_EQ(format_of_keyword(keyword_of(*c.format)), c.format);
    }
  }
}

// The bulletins of the six formats, as the status program writes them.
TEST(FormatDetect, RecognisesEveryFormatOfTheFixtures) {
  for (const char* keyword : {"PCB", "PCB2", "ANSI", "ANSI2", "ASCII", "ASCII2"}) {
    for (const char* name : {"BLT1", "BLT2", "BLT3"}) {
      const std::string path = std::string("e2e/") + keyword + "/" + name;
      SCOPED_TRACE(path);
      EXPECT_EQ(keyword_of(detect_format(read_bytes(fixture_path(path)))), keyword);
    }
  }
}

TEST(FormatDetect, TheFirstCodeDecides) {
  // Two things are decided apart: the first complete colour code gives the family, and line
  // characters anywhere in the bytes give the variant. The number does not mean the same in each
  // family: with lines the result is PCB, ANSI2 or ASCII2, without them PCB2, ANSI or ASCII. A
  // code must be complete to count, so "@XZZ" is passed over and the escape sequence after it
  // decides.
  struct Case {
    const char* name;
    std::string bytes;
    BulletinFormat format;
  } cases[] = {
      {"plain", "hello", BulletinFormat::kAscii},
      {"plain lines", "\xCD\xCD", BulletinFormat::kAscii2},
      {"@X first", "@X0Fa\x1b[0mb", BulletinFormat::kPcb2},
      {"ESC [ first", "\x1b[0m@X0F", BulletinFormat::kAnsi},
      {"@X with bad hex is no code", "@XZZ\x1b[0m", BulletinFormat::kAnsi},
      {"@X cut short", "@X0", BulletinFormat::kAscii},
      {"ESC without [", "\x1bX", BulletinFormat::kAscii},
      {"@X and line characters", "@X0A\xC4", BulletinFormat::kPcb},
      {"ANSI and line characters", "\x1b[0m\xCD", BulletinFormat::kAnsi2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_format(c.bytes), c.format);
  }
}

// The two variants of a family differ in their line characters, not in how their codes are read,
// so both map to the same kind.
TEST(FormatDetect, ColourCodesOfEachFormat) {
  EXPECT_EQ(colour_codes_of(BulletinFormat::kPcb), ColourCodes::kPcb);
  EXPECT_EQ(colour_codes_of(BulletinFormat::kPcb2), ColourCodes::kPcb);
  EXPECT_EQ(colour_codes_of(BulletinFormat::kAnsi), ColourCodes::kAnsi);
  EXPECT_EQ(colour_codes_of(BulletinFormat::kAnsi2), ColourCodes::kAnsi);
  EXPECT_EQ(colour_codes_of(BulletinFormat::kAscii), ColourCodes::kNone);
  EXPECT_EQ(colour_codes_of(BulletinFormat::kAscii2), ColourCodes::kNone);
}

}  // namespace
