// Runs of build/vantole in which something goes wrong on purpose: a full or
// broken disk, a kill at a chosen moment, a path that names the wrong file,
// a log that never ends. Whatever happens, no file the board relies on is
// destroyed, and every end has its code and its record.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

const std::string kStars(62, '*');

// The record of a run's unexpected end with `code`.
std::string exit_record(int code, const std::string& log = "HALDO.LOG") {
  return dos_lines(
      {log, "Termination Error: 12-22-26 - 09:30p", "Program Error: " + std::to_string(code),
       "This information should be reported to author", "with as much detail as is possible...",
       "CFG: VANTOLE.CFG Log: " + log, kStars});
}

class DataSafety : public StatusRun {
 protected:
  void SetUp() override {
    StatusRun::SetUp();
    put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
    put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
    put("BLT1", kOldImport);
    put("BLT2", kOldExport);
  }

  ProgramRun run_failing(const std::vector<std::pair<std::string, std::string>>& fail) {
    RunOptions options;
    options.fail_calls = fail;
    return run({"VANTOLE.CFG"}, kToday, options);
  }

  const std::string kOldImport = "yesterday's import bulletin\r\n";
  const std::string kOldExport = "yesterday's export bulletin\r\n";
};

// A bulletin takes the old one's place only when it is complete: a full
// disk, a broken disk or a kill while it is written leave callers the old
// bulletin, and no temporary file behind (but after a kill).
TEST_F(DataSafety, ABulletinIsReplacedWholeOrNotAtAll) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> fail;
    int exit_code;
  } cases[] = {
      {"full disk",
       {{"FAIL_CALL", "write"}, {"FAIL_PATH", "BLT1"}, {"FAIL_COUNT", "0"}, {"FAIL_ERRNO", "28"}},
       101},
      {"broken disk at the sync",
       {{"FAIL_CALL", "fsync"}, {"FAIL_PATH", "BLT1"}, {"FAIL_ERRNO", "5"}},
       101},
      {"broken disk at the rename",
       {{"FAIL_CALL", "rename"}, {"FAIL_PATH", "BLT1"}, {"FAIL_ERRNO", "5"}},
       101},
      {"killed while writing",
       {{"FAIL_CALL", "write"}, {"FAIL_PATH", "BLT1"}, {"FAIL_SIGNAL", "9"}},
       128 + SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("BLT1", kOldImport);
    fs::remove(board.dir / "VANTOLE.ERR");
    const ProgramRun result = run_failing(c.fail);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(get("BLT1"), kOldImport);
    EXPECT_EQ(get("BLT2"), kOldExport);  // the run ended before the Export pass
    if (c.exit_code != 128 + SIGKILL) {
      EXPECT_EQ(names(), (std::vector<std::string>{"BLT1", "BLT2", "HALDO.LOG", "VANTOLE.CFG",
                                                   "VANTOLE.ERR", "vantole"}));
      EXPECT_NE(get("VANTOLE.ERR").find(exit_record(c.exit_code)), std::string::npos);
    }
  }
}

// 22 conferences of 99,999,999 messages: the month's total overflows while
// the Import bulletin is written.
TEST_F(DataSafety, AnOverflowWhileWritingKeepsTheOldBulletin) {
  std::vector<std::string> lines = {"12-22-26 08:00:00 Tossing mail"};
  for (int k = 1; k <= 22; ++k)
    lines.push_back("12-22-26 08:00:01 Area C" + std::to_string(k) + " ... 99999999 messages");
  put("HALDO.LOG", dos_lines(lines));
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 215);
  EXPECT_EQ(get("BLT1"), kOldImport);
  EXPECT_NE(get("VANTOLE.ERR").find(exit_record(215)), std::string::npos);
}

// Without a log the Import bulletin is copied to the Export bulletin; a copy
// that fails (a full disk), or that a break interrupts (its read, here every
// one), leaves the Export bulletin as it was, and the break ends the run.
TEST_F(DataSafety, AFailedCopyKeepsTheOldExportBulletin) {
  fs::remove(board.dir / "HALDO.LOG");
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> fail;
    int exit_code;
  } cases[] = {
      {"full disk",
       {{"FAIL_CALL", "write"}, {"FAIL_PATH", "BLT2"}, {"FAIL_COUNT", "0"}, {"FAIL_ERRNO", "28"}},
       1},
      {"break",
       {{"FAIL_CALL", "read"},
        {"FAIL_PATH", "BLT1"},
        {"FAIL_COUNT", "0"},
        {"FAIL_SIGNAL", std::to_string(SIGINT)},
        {"FAIL_ERRNO", std::to_string(EINTR)}},
       255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.fail_calls = c.fail;
    options.timeout_seconds = 10;
    const ProgramRun result = run({"VANTOLE.CFG"}, kToday, options);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(get("BLT1").find("No Entries Found!"), std::string::npos);
    EXPECT_EQ(get("BLT2"), kOldExport);
  }
}

// Only a log that is not there is a missing log. A log that fails to open
// for another reason (a broken disk, no permission, no descriptor left)
// ends the run through the exit handler with its code: no "No Entries
// Found" bulletins, which the next rollover would archive as the month.
TEST_F(DataSafety, ALogThatFailsToOpenEndsTheRunAndKeepsTheBulletins) {
  const struct {
    const char* errno_text;
    int exit_code;
  } cases[] = {{"5", 100}, {"13", 5}, {"24", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errno_text);
    fs::remove(board.dir / "VANTOLE.ERR");
    const ProgramRun result = run_failing({{"FAIL_CALL", "open"},
                                           {"FAIL_PATH", "HALDO.LOG"},
                                           {"FAIL_OPEN", "read"},
                                           {"FAIL_ERRNO", c.errno_text}});
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.output.find("Abnormal Exit"), std::string::npos) << result.output;
    EXPECT_EQ(get("BLT1"), kOldImport);
    EXPECT_EQ(get("BLT2"), kOldExport);
    EXPECT_FALSE(has("BLT3"));
    const std::string records = get("VANTOLE.ERR");
    EXPECT_NE(records.find(exit_record(c.exit_code)), std::string::npos) << records;
    EXPECT_EQ(records.find("Unable to locate"), std::string::npos) << records;
  }
}

// An error file that cannot be opened for reading (its permissions, a broken
// disk, no descriptor left) keeps its records: new ones are appended.
TEST_F(DataSafety, TheErrorFileIsNeverEmptied) {
  const std::string earlier = dos_lines({kStars, "an earlier record", kStars});
  put("VANTOLE.ERR", earlier);
  const ProgramRun result = run_failing({{"FAIL_CALL", "open"},
                                         {"FAIL_OPEN", "read"},
                                         {"FAIL_PATH", "VANTOLE.ERR"},
                                         {"FAIL_COUNT", "0"},
                                         {"FAIL_ERRNO", "13"}});
  EXPECT_EQ(result.exit_code, 0);
  const std::string records = get("VANTOLE.ERR");
  EXPECT_EQ(records.rfind(earlier, 0), 0u) << records;
  EXPECT_NE(records.find("\r\nNetIndex not found in VANTOLE.CFG\r\n"), std::string::npos);
}

// A bulletin path that names a file the run reads or records in, or one
// the programs make in the log's directory, ends the run before that file
// is written: a path of the configuration before anything is written, a
// networks block's when its bulletin is due.
TEST_F(DataSafety, ABulletinThatWouldOverwriteAFileOfTheRunEndsIt) {
  fs::create_symlink("HALDO.LOG", board.dir / "LINK");
  fs::create_symlink("VT010127.ZIP", board.dir / "LINK2");
  // (A MAIL.$$$ left in the log's directory is removed at start-up.)
  const std::vector<std::string> made = {"RIME.TOT",  "VT010127.ZIP", "VT010127.LOG", "VT123.L05",
                                         "VT123.L99", "PELLIDOR.ERR", "LOG.$$$"};
  const struct {
    int line;  // the configuration line changed, from 1; 0: the networks block's path
    std::string path;
    std::string message;
    bool networks_list;
  } cases[] = {
      {5, "HALDO.LOG", "HALDO.LOG would overwrite HALDO.LOG", false},
      {5, ".\\haldo.log", "HALDO.LOG would overwrite HALDO.LOG", false},
      {5, "LINK", "LINK would overwrite HALDO.LOG", false},
      {6, "VANTOLE.CFG", "VANTOLE.CFG would overwrite VANTOLE.CFG", false},
      {7, "VANTOLE.ERR", "VANTOLE.ERR would overwrite VANTOLE.ERR", false},
      {6, "NETS.LST", "NETS.LST would overwrite NETS.LST", true},
      {5, "RIME.TOT", "RIME.TOT would overwrite RIME.TOT", false},
      {6, "PELLIDOR.ERR", "PELLIDOR.ERR would overwrite PELLIDOR.ERR", false},
      {7, "VT010127.ZIP", "VT010127.ZIP would overwrite VT010127.ZIP", false},
      {5, ".\\vt010127.zip", "VT010127.ZIP would overwrite VT010127.ZIP", false},
      {5, "LINK2", "LINK2 would overwrite VT010127.ZIP", false},
      {6, "VT010127.LOG", "VT010127.LOG would overwrite VT010127.LOG", false},
      {7, "vt123.l05", "VT123.L05 would overwrite VT123.L05", false},
      {5, "VT123.L99", "VT123.L99 would overwrite VT123.L99", false},
      {6, "MAIL.$$$", "MAIL.$$$ would overwrite MAIL.$$$", false},
      {7, "LOG.$$$", "LOG.$$$ would overwrite LOG.$$$", false},
      {0, "RIME.TOT", "RIME.TOT would overwrite RIME.TOT", true},
      {0, "VT010127.ZIP", "VT010127.ZIP would overwrite VT010127.ZIP", true},
  };
  const std::string log = read_bytes(fixture_path("e2e/HALDO.LOG"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> lines = {
        "The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2", "BLT3", "PCB", "BRIGHT"};
    if (c.networks_list) {
      lines.push_back("NETS.LST");
      put("NETS.LST", c.line == 0 ? dos_lines({"IMPORT:" + c.path, "EXPORT:NETEXP", "Rime", "GEN"})
                                  : "IMPORT:NETIMP\r\n");
    }
    if (c.line != 0)
      lines[static_cast<size_t>(c.line - 1)] = c.path;
    const std::string config = dos_lines(lines);
    put("VANTOLE.CFG", config);
    put("VANTOLE.ERR", "");
    put("BLT1", kOldImport);
    for (const std::string& name : made)
      put(name, "kept\r\n");
    const ProgramRun result = run({"VANTOLE.CFG"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("   " + c.message), std::string::npos) << result.output;
    EXPECT_NE(get("VANTOLE.ERR").find("\r\n" + c.message + "\r\n"), std::string::npos);
    EXPECT_EQ(get("HALDO.LOG"), log);
    EXPECT_EQ(get("VANTOLE.CFG"), config);
    for (const std::string& name : made)
      EXPECT_EQ(get(name), "kept\r\n") << name;
    // The configuration's bulletins are checked before any is written.
    if (c.line != 0) {
      EXPECT_EQ(get("BLT1"), kOldImport);
    }
  }
}

// The same names elsewhere, and names that only look like them, are
// bulletins like any other.
TEST_F(DataSafety, NamesLikeTheRunsFilesElsewhereAreBulletins) {
  fs::create_directory(board.dir / "ARC");
  put("VANTOLE.CFG",
      dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "ARC\\VT010127.ZIP",
                 "VT010127.L00", "ARC\\RIME.TOT", "PCB", "BRIGHT"}));
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(get("ARC/VT010127.ZIP").find("Import Status"), std::string::npos);
  EXPECT_NE(get("VT010127.L00").find("Export Status"), std::string::npos);
  EXPECT_NE(get("ARC/RIME.TOT").find("Last Rime Import"), std::string::npos);
}

// A path with a NUL byte names no file: "BL\0T1" does not create "BL".
TEST_F(DataSafety, APathWithAControlByteCannotBeOpened) {
  using namespace std::string_literals;
  put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BL\0T1"s, "BLT2",
                                "BLT3", "PCB", "BRIGHT"}));
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_FALSE(has("BL"));
  EXPECT_NE(get("VANTOLE.ERR").find("\r\nUnable to open BL\0T1\r\n"s), std::string::npos);
}

// A conference name from the log cannot send control sequences to callers'
// terminals: its control bytes are written as "?", every other byte as it is.
TEST_F(DataSafety, ControlBytesOfConferenceNamesAreQuestionMarks) {
  put("VANTOLE.CFG", config_text("ANSI", "BRIGHT"));
  put("HALDO.LOG", dos_lines({"12-22-26 08:00:00 Tossing mail",
                              "12-22-26 08:00:01 Area \x1b[2J\x07Gone ... 3 messages",
                              "12-22-26 08:00:02 Area @X0CRed\x7f ... 4 messages"}));
  EXPECT_EQ(run({"VANTOLE.CFG"}).exit_code, 0);
  for (const char* bulletin : {"BLT1", "BLT2"}) {
    const std::string text = get(bulletin);
    EXPECT_EQ(text.find("\x1b[2J"), std::string::npos) << bulletin;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << bulletin;
    EXPECT_EQ(text.find('\x7f'), std::string::npos) << bulletin;
    EXPECT_NE(text.find("?[2J?Gone"), std::string::npos) << bulletin;
    EXPECT_NE(text.find("@X0CRed?"), std::string::npos) << bulletin;
  }
}

// A log of one line without an end (a sparse 1 GiB file of zero bytes),
// read with far less memory than the line: the scan only looks at the line
// buffer of a line, so it reads to the end and finds no starting date.
TEST_F(DataSafety, AGigabyteLineCostsNoMemory) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT", "ZEROS.LOG"));
  put("ZEROS.LOG", "");
  fs::resize_file(board.dir / "ZEROS.LOG", 1L << 30);
  RunOptions options;
  if (!address_space_can_be_limited())
    GTEST_SKIP() << "the address space of a sanitizer build cannot be limited";
  options.address_space_limit = 512L << 20;
  const ProgramRun result = run({"VANTOLE.CFG"}, kToday, options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(get("VANTOLE.ERR").find("\r\nError in ZEROS.LOG, starting date not found\r\n"),
            std::string::npos);
  EXPECT_EQ(get("BLT1"), kOldImport);
}

// A configuration that is one line without an end (a sparse file of a
// terabyte of zero bytes): the run still stops at a break.
TEST_F(DataSafety, ALineThatNeverEndsCanBeInterrupted) {
  put("ZEROS.CFG", "");
  fs::resize_file(board.dir / "ZEROS.CFG", 1L << 40);
  RunOptions options;
  options.timeout_seconds = 20;
  options.while_running = [](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
  };
  const ProgramRun result = run({"ZEROS.CFG"}, kToday, options);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_NE(get("VANTOLE.ERR").find("\r\nUser Termination\r\n"), std::string::npos);
}

// A break that is there when the program starts ends the run with its report.
TEST_F(DataSafety, ABreakAtStartUpEndsWithItsRecord) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove(board.dir / "VANTOLE.ERR");
    RunOptions options;
    options.pending_signal = signal;
    const ProgramRun result = run({"VANTOLE.CFG"}, kToday, options);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.output.find("User Termination"), std::string::npos) << result.output;
    EXPECT_NE(
        get("VANTOLE.ERR").find("Termination Error: 12-22-26 - 09:30p\r\nUser Termination\r\n"),
        std::string::npos);
  }
}

// A failed close of the mail log or of the configuration is an unexpected
// failure; after a tenth line, the configuration's shows the usage screen.
TEST_F(DataSafety, AFailedCloseOfTheLogOrTheConfigurationEndsTheRun) {
  const struct {
    const char* what;
    const char* file;
    const char* nth;
    bool tenth_line;
    int exit_code;
  } cases[] = {
      {"the log, when it is tested", "HALDO.LOG", "1", false, 100},
      {"the log, after the Import pass", "HALDO.LOG", "2", false, 100},
      {"a nine-line configuration", "VANTOLE.CFG", "1", false, 100},
      {"a ten-line configuration", "VANTOLE.CFG", "1", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {
        "The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2", "BLT3", "PCB", "BRIGHT"};
    if (c.tenth_line)
      lines.push_back("NETS.LST");
    put("VANTOLE.CFG", dos_lines(lines));
    fs::remove(board.dir / "VANTOLE.ERR");
    const ProgramRun result = run_failing(
        {{"FAIL_CALL", "close"}, {"FAIL_PATH", c.file}, {"FAIL_NTH", c.nth}, {"FAIL_ERRNO", "5"}});
    EXPECT_EQ(result.exit_code, c.exit_code);
    if (c.exit_code == 1) {
      EXPECT_NE(result.output.find("Syntax: VANTOLE VANTOLE.CFG"), std::string::npos);
    } else {
      EXPECT_NE(get("VANTOLE.ERR").find("Program Error: 100\r\n"), std::string::npos);
    }
  }
}

}  // namespace
