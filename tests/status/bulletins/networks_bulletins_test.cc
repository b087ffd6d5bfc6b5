#include "status/bulletins/networks_bulletins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "status/bulletin_paths.h"
#include "status/bulletins/bulletin_fixture.h"
#include "status/driver.h"

namespace {

constexpr unsigned char kWhiteAttr = 0x0F;
constexpr unsigned char kLightRedAttr = 0x0C;
constexpr unsigned char kYellowAttr = 0x0E;

class NetworksBulletinsTest : public BulletinTest {
 protected:
  void SetUp() override {
    BulletinTest::SetUp();
    records.progress_row = 2;
    add_conference("GENERAL", 20, 3);
    add_conference("RIME", 7, 7);
    sort_table(table);
  }

  // One pass's networks bulletins, as the driver writes them after the
  // pass's bulletin; gives back the exit code (-1: returned).
  int write_pass(Direction direction) {
    return end_code([&] {
      write_networks_bulletins(records, guarded,
                               {"VANTOLE.LUP", table, style, table_text(direction), 76});
    });
  }

  GuardedFiles guarded;
};

// The progress row shows the list file from column 35 and, at column 28,
// the number of conferences of the block being read, in yellow.
TEST_F(NetworksBulletinsTest, TheProgressRowNamesTheListAndCountsTheConferences) {
  write_file("VANTOLE.LUP", dos_lines({"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net", "GENERAL",
                                       "RIME", "NOSUCH"}));
  go_to(records.console, 1, 2);
  console_write(records.console, "  Working! Please Wait! " + std::string(40, 'x'));
  ASSERT_EQ(write_pass(Direction::kImport), -1);
  draw_pending_number(records.console);
  expect_row(2, {{"  Working! Please Wait! xxx", 0x07},
                 {"2     ", kYellowAttr},
                 {" ", 0x07},
                 {"Networks List: ", kWhiteAttr},
                 {"VANTOLE.LUP", kLightRedAttr}});
  EXPECT_NE(read_file("NETIMP").find("@X0FRIME@X09"), std::string::npos);
  EXPECT_FALSE(exists("NETEXP"));
}

TEST_F(NetworksBulletinsTest, TheListIsReadFromItsStartAtEveryCall) {
  write_file("VANTOLE.LUP", dos_lines({"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net", "RIME"}));
  ASSERT_EQ(write_pass(Direction::kImport), -1);
  ASSERT_EQ(write_pass(Direction::kExport), -1);
  ASSERT_EQ(write_pass(Direction::kImport), -1);
  EXPECT_NE(read_file("NETIMP").find("Import Status"), std::string::npos);
  EXPECT_NE(read_file("NETEXP").find("Export Status"), std::string::npos);
}

// Each bulletin names its own network in the heading, from the block's
// name line, not the configuration's network.
TEST_F(NetworksBulletinsTest, EachBulletinNamesItsNetwork) {
  write_file("VANTOLE.LUP",
             dos_lines({"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net Of Rime", "RIME"}));
  ASSERT_EQ(write_pass(Direction::kImport), -1);
  const std::string bulletin = read_file("NETIMP");
  EXPECT_NE(bulletin.find("Net Of Rime"), std::string::npos) << bulletin;
  EXPECT_EQ(bulletin.find(network_name), std::string::npos) << bulletin;
}

// A list saved in UTF-8 is compared with the log's names in code page 437;
// after a byte-order mark, the first line begins the first block.
TEST_F(NetworksBulletinsTest, AListInUtf8SelectsByTheCodePage437Names) {
  add_conference("CAF\x90", 4, 2);  // CAFÉ
  sort_table(table);
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(mark.empty() ? "without a mark" : "with a mark");
    write_file("VANTOLE.LUP",
               mark + dos_lines({"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Ñet", "café", "CAFÉ"}));
    std::filesystem::remove(dir / "NETIMP");
    ASSERT_EQ(write_pass(Direction::kImport), -1);
    const std::string bulletin = read_file("NETIMP");
    EXPECT_NE(bulletin.find("@X0F\xA5"
                            "et Network Mail"),
              std::string::npos)
        << bulletin;
    // "café" upper-cased is "CAFé": ASCII letters only, as on DOS.
    EXPECT_NE(bulletin.find("in @X0B1@X0F conferences"), std::string::npos) << bulletin;
    EXPECT_NE(bulletin.find("@X0FCAF\x90@X09"), std::string::npos) << bulletin;
  }
}

// A bulletin path of the list that names a file the run needs ends the run
// before anything of that network is written.
TEST_F(NetworksBulletinsTest, ABulletinOverAGuardedFileEndsTheRun) {
  write_file("FIDONET.TOT", "history\r\n");
  guarded.monthly_totals_file = "FIDONET.TOT";
  write_file("VANTOLE.LUP", dos_lines({"IMPORT:FIDONET.TOT", "EXPORT:C:\\NETEXP", "Net", "RIME"}));
  EXPECT_EQ(write_pass(Direction::kImport), kExitUsage);
  EXPECT_EQ(read_file("FIDONET.TOT"), "history\r\n");
  EXPECT_EQ(records.error_message, "FIDONET.TOT would overwrite FIDONET.TOT");
}

}  // namespace

namespace {

// What reading the list's first block of the Import pass reports, for the
// driver to record: the list that cannot be opened, a block that selects
// more than 500 conferences, a bulletin that cannot be created and one
// that would overwrite a guarded file. Nothing is recorded by the reading.
TEST_F(NetworksBulletinsTest, TheFirstBlockSaysWhatToRecord) {
  std::vector<std::string> too_many = {"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net"};
  too_many.insert(too_many.end(), kNetworkEntries + 1, "RIME");
  guarded.monthly_totals_file = "RIME.TOT";
  using Kind = NetworkBlock::Kind;
  const struct Case {
    const char* what;
    std::vector<std::string> list;  // none: no list file
    std::vector<std::string> open_notes;
    Kind kind;
    std::vector<std::string> block_notes;
    RunEnding ending;
    std::string message;  // of the unopened bulletin, or of the end
  } cases[] = {
      {"no list", {}, {"Unable to open VANTOLE.LUP"}, Kind::kListEnded, {}, RunEnding::kGoesOn, ""},
      {"a block",
       {"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net", "RIME"},
       {},
       Kind::kReady,
       {},
       RunEnding::kGoesOn,
       ""},
      {"too many conferences",
       too_many,
       {},
       Kind::kReady,
       {"More than 500 conferences for IMPORT:C:\\NETIMP"},
       RunEnding::kGoesOn,
       ""},
      {"a blank after the colon",
       {"IMPORT: C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net", "RIME"},
       {},
       Kind::kUnopened,
       {},
       RunEnding::kGoesOn,
       "Unable to open IMPORT: C:\\NETIMP"},
      {"a guarded file",
       {"IMPORT:RIME.TOT", "EXPORT:C:\\NETEXP", "Net", "RIME"},
       {},
       Kind::kReady,
       {},
       RunEnding::kTerminate,
       "RIME.TOT would overwrite RIME.TOT"},
      {"no block of the pass", {"Net", "RIME"}, {}, Kind::kListEnded, {}, RunEnding::kGoesOn, ""},
  };
  const NetworksPass pass{"VANTOLE.LUP", table, style, table_text(Direction::kImport), 76};
  const NetworksView view{records.console, records.progress_row};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "VANTOLE.LUP");
    if (!c.list.empty())
      write_file("VANTOLE.LUP", dos_lines(c.list));
    NetworksList list;
    const StepOutcome opened = open_networks_list(view, pass.list_file, list);
    EXPECT_TRUE(opened.goes_on());
    EXPECT_EQ(opened.notes, c.open_notes);
    EXPECT_EQ(list.opened, c.open_notes.empty());
    if (!list.opened)
      continue;
    NetworkBlock block = read_network_block(view, list, guarded, pass);
    EXPECT_EQ(block.kind, c.kind);
    EXPECT_EQ(block.step.notes, c.block_notes);
    EXPECT_EQ(block.step.ending, c.ending);
    EXPECT_EQ(c.kind == Kind::kUnopened ? block.unopened_message : block.step.message, c.message);
    if (block.kind == Kind::kReady && block.step.goes_on()) {
      EXPECT_EQ(block.network_name, "Net");
      EXPECT_EQ(block.entries.size(), c.block_notes.empty() ? 1u : size_t{kNetworkEntries});
    }
    close_networks_list(list);
    EXPECT_FALSE(exists("VANTOLE.ERR"));
  }
}

}  // namespace
