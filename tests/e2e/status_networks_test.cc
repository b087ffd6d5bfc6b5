// The networks-list bulletins of a board that carries several networks:
// whole runs of build/vantole on 12-22-26, every bulletin compared byte for
// byte with tests/fixtures/e2e/networks/.
#include <string>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

const std::string kStars(62, '*');

// Six conferences; in the table's sorted order alpha, beta, BIG, GENERAL,
// RIME, Zeta. BIG has 12,345 messages this month, so the pass's bulletins
// are 77 columns wide.
const std::vector<std::string> kLog = {
    "12-21-26 23:00:00 Tossing mail",
    "12-21-26 23:00:01 Area GENERAL ... 20 messages",
    "12-21-26 23:00:02 Area BIG ... 12340 messages",
    "12-21-26 23:00:03 Area alpha ... 1 message",
    "12-22-26 08:00:00 Tossing mail",
    "12-22-26 08:00:01 Area RIME ... 7 messages",
    "12-22-26 08:00:02 Area GENERAL ... 3 messages",
    "12-22-26 08:00:03 Area BIG ... 5 messages",
    "12-22-26 08:00:04 Area Zeta ... 2 messages",
    "12-22-26 08:00:05 Area beta ... 4 messages",
    "12-22-26 08:10:00 Scanning mail",
    "12-22-26 08:10:01 Area GENERAL: 6 message(s)",
    "12-22-26 08:10:02 Area RIME: 1 message(s)",
};

// Lines before the first block, a network of two conferences (one of them
// selected twice), one whose line matches nothing, one whose conference
// line is empty, one with a blank after the colon, a wide one, one of names
// that sort by exact codes, and a last block that ends at its start line.
const std::vector<std::string> kList = {
    "Networks of the Lantern Room",
    "IMPORT:RIMEIMP",
    "EXPORT:RIMEEXP",
    "RIME Network",
    "rime",
    "GENERAL",
    "general",
    "import:noneimp",
    "export:noneexp",
    "Nothing Net",
    "NOSUCHCONF",
    "IMPORT:EMPTYIMP",
    "EXPORT:EMPTYEXP",
    "Empty Line Net",
    "",
    "IMPORT: BADIMP",
    "EXPORT: BADEXP",
    "Bad Net",
    "GENERAL",
    "IMPORT:WIDEIMP",
    "EXPORT:WIDEEXP",
    "Wide Net",
    "BIG",
    "IMPORT:CASEIMP",
    "EXPORT:CASEEXP",
    "Case Net",
    "beta",
    "ZETA",
    "Zeta",
    "IMPORT:LASTIMP",
    "EXPORT:LASTEXP",
};

const char* kBulletins[] = {"RIMEIMP",  "RIMEEXP", "NONEIMP", "NONEEXP", "EMPTYIMP",
                            "EMPTYEXP", "WIDEIMP", "WIDEEXP", "CASEIMP", "CASEEXP"};

class Networks : public StatusRun {
 protected:
  void configure(const std::string& list_file) {
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                  "BLT3", "PCB", "BRIGHT", list_file}));
  }
};

// Both passes write every network's bulletin of their direction; the block
// with a blank in its paths is recorded and skipped, the others written.
TEST_F(Networks, OneBulletinPerNetworkAfterEachPass) {
  configure("VANTOLE.LUP");
  put("HALDO.LOG", dos_lines(kLog));
  put("VANTOLE.LUP", dos_lines(kList));
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  for (const char* bulletin : kBulletins)
    expect_fixture(std::string("networks/") + bulletin, get(bulletin));
  expect_fixture("networks/BLT1", get("BLT1"));
  expect_fixture("networks/BLT2", get("BLT2"));
  expect_fixture("networks/VANTOLE.ERR", get("VANTOLE.ERR"));
  expect_fixture("networks/screen.txt", result.output);
  EXPECT_FALSE(has("LASTIMP"));
  EXPECT_FALSE(has("LASTEXP"));
  EXPECT_FALSE(has(" BADIMP"));
}

// A name line that ends the file leaves its block without conference lines;
// no line is read past the end.
TEST_F(Networks, ANameLineAtTheEndOfTheFileGivesNoConferenceData) {
  configure("VANTOLE.LUP");
  put("HALDO.LOG", dos_lines(kLog));
  put("VANTOLE.LUP", "IMPORT:LASTIMP\r\nEXPORT:LASTEXP\r\nLast Net");
  ASSERT_EQ(run({"VANTOLE.CFG"}).exit_code, 0);
  for (const char* bulletin : {"LASTIMP", "LASTEXP"}) {
    const std::string text = get(bulletin);
    EXPECT_NE(text.find("@X0FNo Conference Data@X09..... @X09....  @X0B    0"), std::string::npos)
        << bulletin << "\n"
        << text;
    EXPECT_NE(text.find("in @X0B1@X0F conferences: @X0C0"), std::string::npos) << bulletin;
  }
}

TEST_F(Networks, AMissingListFileIsRecordedAndTheRunGoesOn) {
  configure("NOLIST.LUP");
  put("HALDO.LOG", dos_lines(kLog));
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 0);
  const std::string records = get("VANTOLE.ERR");
  // Once in each pass.
  const std::string record = "\r\nUnable to open NOLIST.LUP\r\n";
  const size_t first = records.find(record);
  ASSERT_NE(first, std::string::npos) << records;
  EXPECT_NE(records.find(record, first + 1), std::string::npos);
  EXPECT_TRUE(has("BLT2"));
}

// A network of more than 500 selected conferences lists the first 500, with
// one record for the block.
TEST_F(Networks, MoreThan500ConferencesAreCutWithARecord) {
  configure("VANTOLE.LUP");
  std::vector<std::string> log = {"12-22-26 08:00:00 Tossing mail"};
  std::vector<std::string> list = {"IMPORT:MANYIMP", "EXPORT:MANYEXP", "Many Net"};
  for (int k = 1; k <= 502; ++k) {
    const std::string name = "C" + std::to_string(1000 + k);
    log.push_back("12-22-26 08:00:01 Area " + name + " ... 1 message");
    list.push_back(name);
  }
  put("HALDO.LOG", dos_lines(log));
  put("VANTOLE.LUP", dos_lines(list));
  ASSERT_EQ(run({"VANTOLE.CFG"}).exit_code, 0);
  const std::string bulletin = get("MANYIMP");
  EXPECT_NE(bulletin.find("in @X0B500@X0F conferences: @X0C500"), std::string::npos);
  EXPECT_NE(bulletin.find("C1500"), std::string::npos);
  EXPECT_EQ(bulletin.find("C1501"), std::string::npos);
  const std::string records = get("VANTOLE.ERR");
  const std::string record = "\r\nMore than 500 conferences for IMPORT:MANYIMP\r\n";
  const size_t first = records.find(record);
  ASSERT_NE(first, std::string::npos) << records;
  EXPECT_EQ(records.find(record, first + 1), std::string::npos);  // the Export pass's says EXPORT:
  EXPECT_NE(records.find("\r\nMore than 500 conferences for EXPORT:MANYEXP\r\n"),
            std::string::npos);
}

// A network bulletin that would overwrite the log ends the run before it is
// written.
TEST_F(Networks, ANetworkBulletinThatWouldOverwriteTheLogEndsTheRun) {
  configure("VANTOLE.LUP");
  put("HALDO.LOG", dos_lines(kLog));
  put("VANTOLE.LUP", dos_lines({"IMPORT:HALDO.LOG", "EXPORT:X", "Net", "GENERAL"}));
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(kLog));
  EXPECT_NE(get("VANTOLE.ERR").find("\r\nHALDO.LOG would overwrite HALDO.LOG\r\n"),
            std::string::npos);
}

}  // namespace
