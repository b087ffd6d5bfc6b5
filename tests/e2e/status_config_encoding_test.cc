// A board whose configuration and networks list the sysop saved on the host
// in UTF-8, with or without a byte-order mark: whole runs of build/vantole
// on 12-22-26 write the very bulletins that the same files in code page 437
// give, byte for byte. A file with a character that code page 437 lacks is
// read as its bytes, unless a mark says it is UTF-8.
#include <string>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

// A log with a conference whose name has a code page 437 letter: CAFÉ.
const std::vector<std::string> kLog = {
    "12-21-26 23:00:00 Tossing mail",
    "12-21-26 23:00:01 Area GENERAL ... 20 messages",
    "12-21-26 23:00:02 Area CAF\x90 ... 4 messages",
    "12-22-26 08:00:00 Tossing mail",
    "12-22-26 08:00:01 Area CAF\x90 ... 3 messages",
    "12-22-26 08:00:02 Area GENERAL ... 5 messages",
    "12-22-26 08:10:00 Scanning mail",
    "12-22-26 08:10:01 Area CAF\x90: 2 message(s)",
};

// The texts beyond ASCII of the board's files, in one encoding.
struct Names {
  std::string system;        // the configuration's line 1
  std::string network;       // its line 3
  std::string list_network;  // the network's name in the networks list
  std::string conference;    // a conference line of the list
};

const Names kCp437Names = {"Caf\x82 BBS", std::string("\xA5") + "et",
                           std::string("\xA5") + "et Caf\x82", "CAF\x90"};
const Names kUtf8Names = {"Café BBS", "Ñet", "Ñet Café", "CAFÉ"};

std::string config_of(const Names& names, const std::string& mark = "") {
  return mark + dos_lines({names.system, "Second line: read and not used", names.network,
                           "HALDO.LOG", "BLT1", "BLT2", "BLT3", "PCB", "BRIGHT", "VANTOLE.LUP"});
}

std::string list_of(const Names& names, const std::string& mark = "") {
  return mark + dos_lines({"Networks of the board", "IMPORT:CAFEIMP", "EXPORT:CAFEEXP",
                           names.list_network, names.conference, "GENERAL"});
}

const char* const kWritten[] = {"BLT1", "BLT2", "BLT3", "CAFEIMP", "CAFEEXP"};

class ConfigEncoding : public StatusRun {
 protected:
  // Runs vantole on the board with these files; the screen.
  std::string run_with(const std::string& config, const std::string& list) {
    put("VANTOLE.CFG", config);
    put("VANTOLE.LUP", list);
    put("HALDO.LOG", dos_lines(kLog));
    const ProgramRun result = run({"VANTOLE.CFG"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return result.output;
  }
};

TEST_F(ConfigEncoding, Utf8GivesTheBulletinsOfCodePage437) {
  const std::string screen = run_with(config_of(kCp437Names), list_of(kCp437Names));
  std::vector<std::string> expected;
  for (const char* name : kWritten)
    expected.push_back(get(name));
  // The names in the bulletins, as code page 437 bytes.
  EXPECT_NE(expected[0].find("(@X0C" + kCp437Names.system + "@X0A)"), std::string::npos)
      << expected[0];
  EXPECT_NE(expected[0].find("@X0F" + kCp437Names.network + " Network Mail Import Status"),
            std::string::npos);
  EXPECT_NE(expected[3].find("@X0F" + kCp437Names.list_network + " Network Mail Import Status"),
            std::string::npos)
      << expected[3];
  EXPECT_NE(expected[3].find("@X0F" + kCp437Names.conference + "@X09"), std::string::npos)
      << expected[3];

  struct Variant {
    const char* what;
    std::string config;
    std::string list;
  };
  const Variant variants[] = {
      {"UTF-8", config_of(kUtf8Names), list_of(kUtf8Names)},
      {"UTF-8 with a byte-order mark", config_of(kUtf8Names, kMark), list_of(kUtf8Names, kMark)},
  };
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.what);
    for (const char* name : kWritten)
      fs::remove(board.dir / name);
    EXPECT_EQ(run_with(variant.config, variant.list), screen);
    for (size_t k = 0; k < std::size(kWritten); ++k)
      EXPECT_EQ(get(kWritten[k]), expected[k]) << kWritten[k];
  }
}

// The whole file decides: one character that code page 437 lacks, on any
// line, and the file is read byte for byte; after a mark that character
// becomes "?" and the rest is converted.
TEST_F(ConfigEncoding, ACharacterCodePage437LacksKeepsTheFilesBytesUnlessMarked) {
  struct Case {
    const char* what;
    std::string config;
    std::string list;
    const char* bulletin;
    std::vector<std::string> shown;  // in the bulletin, each as its bytes
    std::vector<std::string> not_shown;
  };
  const Names euro = {"Café € BBS", "Ñet", "Ñet Café €", "CAFÉ"};
  const Case cases[] = {
      {"a configuration in UTF-8 with the euro sign",
       config_of(euro),
       list_of(kCp437Names),
       "BLT1",
       {"(@X0C" + euro.system + "@X0A)", "@X0F" + euro.network + " Network Mail"},
       {}},
      {"the same after a mark",
       config_of(euro, kMark),
       list_of(kCp437Names),
       "BLT1",
       {"(@X0CCaf\x82 ? BBS@X0A)", "@X0F" + kCp437Names.network + " Network Mail"},
       {}},
      {"a networks list in UTF-8 with the euro sign",
       config_of(kCp437Names),
       list_of(euro),
       "CAFEIMP",
       {"@X0F" + euro.list_network + " Network Mail", "@X0FGENERAL@X09"},
       {"@X0F" + kCp437Names.conference + "@X09"}},
      {"the same after a mark",
       config_of(kCp437Names),
       list_of(euro, kMark),
       "CAFEIMP",
       {"@X0F" + kCp437Names.list_network + " ? Network Mail",
        "@X0F" + kCp437Names.conference + "@X09"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_with(c.config, c.list);
    const std::string bulletin = get(c.bulletin);
    for (const std::string& text : c.shown)
      EXPECT_NE(bulletin.find(text), std::string::npos) << text << " not in\n" << bulletin;
    for (const std::string& text : c.not_shown)
      EXPECT_EQ(bulletin.find(text), std::string::npos) << text << " in\n" << bulletin;
    EXPECT_EQ(bulletin.find(kMark), std::string::npos);
  }
}

// The lines that name files keep their bytes as written: in a configuration
// and a networks list saved in UTF-8, paths through a host directory named
// in UTF-8 ("Café") lead there, while the names around them are converted.
TEST_F(ConfigEncoding, PathsInUtf8NameTheHostFilesOfTheirBytes) {
  fs::create_directories(board.dir / "Café");
  const std::string config =
      dos_lines({kUtf8Names.system, "x", kUtf8Names.network, "HALDO.LOG", "Café/BLT1", "Café/BLT2",
                 "Café/BLT3", "PCB", "BRIGHT", "Café/N.LUP"});
  put("Café/N.LUP",
      dos_lines({"Networks of the board", "IMPORT:Café/CAFEIMP", "EXPORT:Café/CAFEEXP",
                 kUtf8Names.list_network, kUtf8Names.conference, "GENERAL"}));
  put("VANTOLE.CFG", config);
  put("HALDO.LOG", dos_lines(kLog));
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  for (const char* name : kWritten)
    EXPECT_TRUE(file_exists(board.dir / "Café" / name)) << name;
  EXPECT_NE(get("Café/BLT1").find("(@X0C" + kCp437Names.system + "@X0A)"), std::string::npos);
  EXPECT_NE(get("Café/CAFEIMP").find("@X0F" + kCp437Names.conference + "@X09"), std::string::npos);
}

}  // namespace
