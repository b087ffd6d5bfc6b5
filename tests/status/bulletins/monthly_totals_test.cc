#include "status/bulletins/monthly_totals.h"

#include <gtest/gtest.h>

#include <string>

#include "status/bulletins/bulletin_fixture.h"
#include "status/bulletins/direction_bulletin.h"
#include "support/text.h"

namespace {

// The monthly totals file is named from the network name's letters,
// upper-cased, at most 8 of them; a name without a letter gives NO_NAME.
TEST(MonthlyTotals, FileNames) {
  const struct {
    const char* network;
    const char* file;
  } cases[] = {
      {"Fido Net", "FIDONET.TOT"},
      {"Net-2 (East)", "NETEAST.TOT"},
      {"Rime", "RIME.TOT"},
      {"abcdefghijkl", "ABCDEFGH.TOT"},
      {"A1B2C3D4E5F6G7H8I9", "ABCDEFGH.TOT"},
      {"", "NO_NAME.TOT"},
      {"12-34", "NO_NAME.TOT"},
      {"\x9a"
       "ber",
       "BER.TOT"},  // code page 437 letters are no ASCII letters
  };
  for (const auto& c : cases)
    EXPECT_EQ(monthly_totals_file_name(c.network), c.file) << c.network;
}

class MonthlyTotalsTest : public BulletinTest {
 protected:
  void SetUp() override {
    BulletinTest::SetUp();
    write_bulletins();
  }

  // The last run's bulletins; their totals lines stand before the last.
  void write_bulletins() {
    write_file("BLT1", dos_lines({"heading", "   Import totals", "credit"}));
    write_file("BLT2", dos_lines({"heading", "  Export totals", "credit"}));
  }

  // The record of the bulletins' totals lines, as a rollover adds it.
  int add() {
    const BulletinTotals totals = read_bulletin_totals("BLT1", "BLT2");
    EXPECT_TRUE(totals.bulletins_read);
    EXPECT_EQ(totals.error, 0);
    return append_monthly_totals(style, {system_name, network_name}, totals.texts);
  }
};

// The heading only when the file is new; then one record per call, in the
// display format's colours, the Import line ending in the ANSI reset.
TEST_F(MonthlyTotalsTest, TheHeadingOnceThenARecordEachTime) {
  use_format(DisplayFormat::kAscii, true);
  ASSERT_EQ(add(), 0);
  const std::string record = dos_lines({"Export: Export totals", "Import: Import totals", ""});
  const std::string first = read_file("METRONET.TOT");
  ASSERT_GT(first.size(), record.size());
  EXPECT_EQ(first.substr(first.size() - record.size()), record);
  EXPECT_EQ(lines_of(first).size(), 6u);
  EXPECT_NE(lines_of(first)[1].find("MetroNet Monthly Export and Import Totals"),
            std::string::npos);

  use_format(DisplayFormat::kAnsi, true);
  ASSERT_EQ(add(), 0);
  const std::string second = read_file("METRONET.TOT");
  ASSERT_EQ(second.rfind(first, 0), 0u);
  const std::vector<std::string> added = lines_of(second.substr(first.size()));
  ASSERT_EQ(added.size(), 3u);
  EXPECT_NE(added[1].find("Import totals\x1b[0;m"), std::string::npos) << added[1];
}

// The same month closed again (a run that added it ended before the fresh
// log took the old one's place, and the next run rolls over once more):
// the record the file ends with is not added a second time. Another month's
// record is.
TEST_F(MonthlyTotalsTest, TheRecordTheFileEndsWithIsNotAddedAgain) {
  use_format(DisplayFormat::kAnsi, true);
  ASSERT_EQ(add(), 0);
  const std::string once = read_file("METRONET.TOT");
  EXPECT_EQ(add(), 0);
  EXPECT_EQ(read_file("METRONET.TOT"), once);

  write_file("BLT1", dos_lines({"heading", "   Next month's import", "credit"}));
  ASSERT_EQ(add(), 0);
  const std::string twice = read_file("METRONET.TOT");
  ASSERT_EQ(twice.rfind(once, 0), 0u);
  EXPECT_EQ(lines_of(twice.substr(once.size())).size(), 3u);
}

// A bulletin that cannot be opened: nothing is added, and the file is not
// made.
TEST_F(MonthlyTotalsTest, AMissingBulletinAddsNothing) {
  for (const char* missing : {"BLT1", "BLT2"}) {
    SCOPED_TRACE(missing);
    write_bulletins();
    std::filesystem::remove(dir / missing);
    const BulletinTotals totals = read_bulletin_totals("BLT1", "BLT2");
    EXPECT_FALSE(totals.bulletins_read);
    EXPECT_EQ(totals.error, 0);
    EXPECT_FALSE(exists("METRONET.TOT"));
  }
}

// A bulletin's totals line describes the month its period begins in, in
// whatever format it was written; the "No Entries Found!" bulletin and
// other lines describe none.
TEST(MonthlyTotals, WhichMonthABulletinDescribes) {
  const std::string pcb = "@X0FTotal Messages @X0E01-01-94@X0F through @X0E01-31-94@X0F in " +
                          std::string("@X0B3@X0F conferences: @X0C1,234");
  const std::string ansi =
      "\x1b[1;37mTotal Messages \x1b[1;33m01-02-94\x1b[1;37m through \x1b[1;33m01-31-94";
  const struct {
    const char* what;
    std::string text;
    const char* start_date;
    bool describes;
  } cases[] = {
      {"ASCII, the month", "Total Messages 01-01-94 through 01-31-94 in 3 conferences: 7",
       "01-01-94", true},
      {"PCB, the month", pcb, "01-05-94", true},
      {"ANSI, the month", ansi, "01-01-94", true},
      {"another month", "Total Messages 12-01-93 through 12-31-93 in 3 conferences: 7", "01-01-94",
       false},
      {"the same month of another year",
       "Total Messages 01-01-93 through 01-31-93 in 3 conferences: 7", "01-01-94", false},
      {"the no-entries bulletin", "@X0F             Lighthouse Cove BBS MetroNet No Entries Found!",
       "01-01-94", false},
      {"an empty text", "", "01-01-94", false},
      {"no date", "Total Messages through 01-31-94", "01-01-94", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describes_month(c.text, c.start_date), c.describes) << c.what;
}

// The totals counted from a log read as the bulletin's own totals line for
// the same counts: the record looks the same whichever gave it.
TEST_F(MonthlyTotalsTest, CountedTotalsReadAsTheBulletinsLine) {
  for (DisplayFormat format : {DisplayFormat::kPcb, DisplayFormat::kAnsi, DisplayFormat::kAscii}) {
    use_format(format, true);
    add_conference("GENERAL", 4030, 0);
    add_conference("Programming", 1200, 0);
    const std::string bulletin = written([&](TextWriter& out) {
      write_direction_bulletin(out, table, style, table_text(Direction::kImport));
    });
    write_file("BLT1", bulletin);
    write_file("BLT2", bulletin);
    const BulletinTotals totals = read_bulletin_totals("BLT1", "BLT2");
    EXPECT_EQ(totals.texts.import_text,
              counted_totals_text(style, {log_start_date, period_end, "2", "5,230"}));
    EXPECT_TRUE(describes_month(totals.texts.import_text, log_start_date));
    empty_table(table);
  }
}

}  // namespace
