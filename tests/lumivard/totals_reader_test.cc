/*
 * Checks how message totals are read from text and how their months are named. parse_period_totals
 * takes one line apart; read_bulletin gathers the Export and Import lines of a whole file into
 * months, in file order. month_label then gives a month's short form and month_name the readable
 * one. The bulletins are read with std::nullopt in place of a format.
 */
#include "lumivard/totals_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "lumivard/bulletin.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace {

// Spaces around the line are ignored and commas between digits dropped, so 1,234,567 gives
// 1234567. A line that fails anywhere keeps nothing of what was read before the fault: "in 6
// conferences: 4x" gives 0 conferences, not 6. The count of twenty nines is beyond int64_t and is
// refused, not cut down.
TEST(TotalsReader, PeriodTotalsText) {
  struct Case {
    const char* text;
    bool known;
    const char* from;
    const char* through;
    int64_t conferences;
    int64_t messages;
  } cases[] = {
      {"Total Messages 12-01-26 through 12-22-26 in 6 conferences: 4,030", true, "12-01-26",
       "12-22-26", 6, 4030},
      {"  Total Messages 01-01-27 through 01-31-27 in 1501 conferences: 1,234,567  ", true,
       "01-01-27", "01-31-27", 1501, 1234567},
      {"Total Messages 12-01-26 through 12-22-26 in 0 conferences: 0", true, "12-01-26", "12-22-26",
       0, 0},
      {"", false, "", "", 0, 0},
      {"Total Messages 12-01-26 through 12-22-26 in 6 conferences: ", false, "", "", 0, 0},
      {"Total Messages 12-01-26 through 12-22-26 in six conferences: 4", false, "", "", 0, 0},
      {"Total Messages 12-01-26 through 12-22-26 in 6 conferences: 4x", false, "", "", 0, 0},
      {"Total Messages 12-01-26 until 12-22-26 in 6 conferences: 4", false, "", "", 0, 0},
      {"Total Messages 12-01-26 through 12-22-26 in 6 conferences: ,4", false, "", "", 0, 0},
      {"Total Messages 12-01-26 through 12-22-26 in 6 conferences: 99999999999999999999", false, "",
       "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PeriodTotals totals = parse_period_totals(c.text);
    // Zero conferences and zero messages are a valid line too, so only known tells such a line
    // from a failed one.
    EXPECT_EQ(totals.known, c.known);
    EXPECT_EQ(totals.from, c.from);
    EXPECT_EQ(totals.through, c.through);
    EXPECT_EQ(totals.conferences, c.conferences);
    EXPECT_EQ(totals.messages, c.messages);
  }
}

// The file a rollover wrote, in PCB format.
TEST(TotalsReader, TheRolloverFixture) {
  const Bulletin totals = read_bulletin(
      "FIDONET.TOT", read_bytes(fixture_path("e2e/rollover/FIDONET.TOT")), std::nullopt);
  // Stops the test on a wrong count, as months[0] would be out of range in an empty list.
  ASSERT_EQ(totals.months.size(), 1u);
  const MonthTotals& month = totals.months[0];
  EXPECT_TRUE(month.exports.known);
  EXPECT_EQ(month.exports.messages, 27);
  EXPECT_EQ(month.exports.conferences, 7);
  EXPECT_EQ(month.imports.messages, 4030);
  EXPECT_EQ(month.imports.through, "01-31-94");
  EXPECT_EQ(month_label(month), "01-94");
}

// Records of an ANSI file: three months, one with an empty import text,
// one import row alone; ordinary bulletins have none.
TEST(TotalsReader, RecordsInTheirOrder) {
  // Five rows make three months. An Export and the Import after it share one; the empty Import
  // still completes November, so the December Import opens a month of its own and does not fill
  // the gap. The colour sequences stand before, between and after the parts of a row and must not
  // disturb the parsing.
  const std::string bytes =
      "\x1b[0;35;1mExport: \x1b[0;1;1mTotal Messages 10-01-26 through 10-31-26 in 2 conferences: "
      "\x1b[0;31;1m10\r\n"
      "\x1b[0;36;1mImport: \x1b[0;1;1mTotal Messages 10-01-26 through 10-31-26 in 3 "
      "conferences: 1,200\x1b[0;m\r\n\r\n"
      "\x1b[0;35;1mExport: Total Messages 11-01-26 through 11-30-26 in 2 conferences: 20\r\n"
      "\x1b[0;36;1mImport: \x1b[0;m\r\n\r\n"
      "\x1b[0;36;1mImport: Total Messages 12-01-26 through 12-31-26 in 4 conferences: 5\r\n";
  const Bulletin totals = read_bulletin("RIME.TOT", bytes, std::nullopt);
  ASSERT_EQ(totals.months.size(), 3u);
  EXPECT_EQ(totals.months[0].exports.messages, 10);
  EXPECT_EQ(totals.months[0].imports.messages, 1200);
  EXPECT_EQ(totals.months[1].exports.messages, 20);
  EXPECT_FALSE(totals.months[1].imports.known);
  EXPECT_FALSE(totals.months[2].exports.known);
  EXPECT_EQ(totals.months[2].imports.messages, 5);
  // The label comes from whichever side is known: here only the export, in the next line only the
  // import.
  EXPECT_EQ(month_label(totals.months[1]), "11-26");
  EXPECT_EQ(month_label(totals.months[2]), "12-26");

  for (const char* name : {"e2e/PCB/BLT1", "e2e/ANSI/BLT3", "e2e/networks/RIMEIMP"}) {
    const Bulletin bulletin = read_bulletin(name, read_bytes(fixture_path(name)), std::nullopt);
    EXPECT_TRUE(bulletin.months.empty()) << name;
  }
}

// Two-digit years from 80 up are in the 1900s, lower ones in the 2000s: 80 gives 1980, 79 gives
// 2079. A label comes back unchanged unless it is two digits, a dash and two digits with a month
// from 01 to 12.
TEST(TotalsReader, MonthNames) {
  struct Case {
    const char* label;
    const char* name;
  } cases[] = {
      {"01-27", "Jan 2027"}, {"12-26", "Dec 2026"}, {"01-94", "Jan 1994"},
      {"06-80", "Jun 1980"}, {"07-79", "Jul 2079"}, {"00-27", "00-27"},
      {"13-27", "13-27"},    {"1-27", "1-27"},      {"", ""},
      {"ab-cd", "ab-cd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(month_name(c.label), c.name) << c.label;
}

}  // namespace
