#include "status/bulletins/monthly_totals.h"

#include <gtest/gtest.h>

#include <string>

#include "status/bulletins/bulletin_fixture.h"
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

  MonthlyTotalsOutcome add() {
    return add_monthly_totals(style, {system_name, network_name, "BLT1", "BLT2"});
  }
};

// The heading only when the file is new; then one record per call, in the
// display format's colours, the Import line ending in the ANSI reset.
TEST_F(MonthlyTotalsTest, TheHeadingOnceThenARecordEachTime) {
  use_format(DisplayFormat::kAscii, true);
  ASSERT_EQ(add().error, 0);
  const std::string record = dos_lines({"Export: Export totals", "Import: Import totals", ""});
  const std::string first = read_file("METRONET.TOT");
  ASSERT_GT(first.size(), record.size());
  EXPECT_EQ(first.substr(first.size() - record.size()), record);
  EXPECT_EQ(lines_of(first).size(), 6u);
  EXPECT_NE(lines_of(first)[1].find("MetroNet Monthly Export and Import Totals"),
            std::string::npos);

  use_format(DisplayFormat::kAnsi, true);
  ASSERT_EQ(add().error, 0);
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
  ASSERT_EQ(add().error, 0);
  const std::string once = read_file("METRONET.TOT");
  const MonthlyTotalsOutcome again = add();
  EXPECT_TRUE(again.bulletins_read);
  EXPECT_EQ(again.error, 0);
  EXPECT_EQ(read_file("METRONET.TOT"), once);

  write_file("BLT1", dos_lines({"heading", "   Next month's import", "credit"}));
  ASSERT_EQ(add().error, 0);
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
    const MonthlyTotalsOutcome outcome = add();
    EXPECT_FALSE(outcome.bulletins_read);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_FALSE(exists("METRONET.TOT"));
  }
}

}  // namespace
