#include "lumivard/bulletin.h"

#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

TEST(Bulletin, HeadingAndSystemNameOfTheFixtures) {
  struct Case {
    const char* file;
    const char* heading;
    const char* system;
  } cases[] = {
      {"e2e/PCB/BLT1", "Rime Network Mail Import Status: Tuesday, 12-22-26, 09:30p",
       "The Lantern Room BBS"},
      {"e2e/ASCII/BLT2", "Rime Network Mail Export Status: Tuesday, 12-22-26, 09:30p",
       "The Lantern Room BBS"},
      {"e2e/ANSI2/BLT3", "The Last Rime Import Mail was 12-22-26 at 01:07p",
       "The Lantern Room BBS"},
      {"e2e/rollover/FIDONET.TOT", "Fido Net Monthly Export and Import Totals",
       "The Lantern Room BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bulletin bulletin = read_bulletin(c.file, read_bytes(fixture_path(c.file)), std::nullopt);
    EXPECT_EQ(bulletin_heading(bulletin.grid), c.heading);
    EXPECT_EQ(system_name(bulletin.grid), c.system);
  }
}

TEST(Bulletin, NoHeadingNoSystemName) {
  const Bulletin rules = read_bulletin("x", "=====\r\n  ---\r\n", std::nullopt);
  EXPECT_EQ(bulletin_heading(rules.grid), "");
  EXPECT_EQ(system_name(rules.grid), "");
  const Bulletin text = read_bulletin("x", "(name)\r\n", std::nullopt);
  EXPECT_EQ(system_name(text.grid), "");
}

// A format named on the command line is read as that format, whatever the
// bytes look like.
TEST(Bulletin, NamedFormatWinsOverTheBytes) {
  const std::string bytes = "@X0Fa\x1b[0;31;1mb";
  EXPECT_EQ(row_text(read_bulletin("x", bytes, std::nullopt).grid, 0), "a\x1b[0;31;1mb");
  EXPECT_EQ(row_text(read_bulletin("x", bytes, BulletinFormat::kAnsi2).grid, 0), "@X0Fab");
  EXPECT_EQ(row_text(read_bulletin("x", bytes, BulletinFormat::kAscii).grid, 0), bytes);
  EXPECT_EQ(read_bulletin("x", bytes, BulletinFormat::kAnsi2).format, BulletinFormat::kAnsi2);
}

}  // namespace
