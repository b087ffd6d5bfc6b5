// What killed runs leave behind: the next run of build/vantole or
// build/pellidor removes its own program's temporary files, by their names
// only, and only while it holds the lock of the log's directory.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/status_board.h"

namespace fs = std::filesystem;

namespace {

const char* kTrimDay = "2026-12-18 13:00:00";

class StaleFiles : public StatusRun {
 protected:
  void SetUp() override {
    StatusRun::SetUp();
    put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  }

  // Each of `names` (paths below the board) as a file left behind.
  void plant(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      fs::create_directories((board.dir / name).parent_path());
      put(name, "left behind\r\n");
    }
  }

  // The names of `names` that are not there (gone) or are (present).
  std::vector<std::string> present(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names) {
      if (fs::symlink_status(board.dir / name).type() != fs::file_type::not_found)
        found.push_back(name);
    }
    return found;
  }

  ProgramRun trim(RunOptions options = {}) {
    options.faketime = kTrimDay;
    return run_program(PELLIDOR_BINARY, {"HALDO.LOG"}, board.dir, options);
  }
};

// The status program's own: the archiver's temporary archives and a fresh
// log in the log's directory, the hidden replacement files beside each
// bulletin (beside a link's target, where they are written). Names like
// them but not of them stay, and so do a directory and what a removed link
// points to.
TEST_F(StaleFiles, TheStatusProgramRemovesItsOwnLeftOvers) {
  put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "SUB\\BLT3", "PCB", "BRIGHT"}));
  fs::create_directories(board.dir / "SUB");
  put("SUB/REAL2", "yesterday's export bulletin\r\n");
  fs::create_symlink("SUB/REAL2", board.dir / "BLT2");
  const std::vector<std::string> removed = {
      "VT010194.ZIP.abc123", "vt122226.zip.ABCdef", "MAIL.$$$",           ".BLT1.x1Y2z3",
      "SUB/.REAL2.abc123",   "SUB/.BLT3.000000",    "VT999999.ZIP.link00"};
  const std::vector<std::string> kept = {
      "VT0101.ZIP.abcdef", "VT010194.ZIP.abc12", "VT010194.ZIP.abc1234", "VT010194.ZIP",
      "VT01019A.ZIP.abcdef", ".BLT1.abc", "MAIL.$$$X", "XMAIL.$$$", ".BLT4.abcdef",
      "SUB/VT010194.ZIP.abc123",
      // A link's own name is not what a replacement of it is written as.
      ".BLT2.abcdef",
      // The clean-up program's.
      "LOG.$$$", ".HALDO.LOG.abcdef",
      // What the removed link points to, and a directory of a stale name.
      "TARGET", "VT020194.ZIP.dir000"};
  plant(removed);
  plant(kept);
  fs::remove(board.dir / "VT999999.ZIP.link00");
  fs::create_symlink("TARGET", board.dir / "VT999999.ZIP.link00");
  fs::remove(board.dir / "VT020194.ZIP.dir000");
  fs::create_directory(board.dir / "VT020194.ZIP.dir000");

  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(present(removed), std::vector<std::string>{});
  EXPECT_EQ(present(kept), kept);
  EXPECT_NE(get("SUB/REAL2").find("Export Status"), std::string::npos);
}

// The networks' bulletins are cleaned as well, each just before it is
// written: a run killed while it wrote one leaves its hidden replacement.
TEST_F(StaleFiles, TheNetworksBulletinsLeftOversAreRemoved) {
  put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2",
                                "BLT3", "PCB", "BRIGHT", "NETWORKS.LST"}));
  put("NETWORKS.LST",
      dos_lines({"IMPORT:NETIMP", "EXPORT:SUB\\NETEXP", "Some Net", "G", "S", "C"}));
  fs::create_directories(board.dir / "SUB");
  const std::vector<std::string> removed = {".NETIMP.abc123", "SUB/.NETEXP.x1Y2z3"};
  const std::vector<std::string> kept = {".NETIMP.abc", ".NETWORKS.LST.abcdef", ".NETEXP.abcdef"};
  plant(removed);
  plant(kept);
  const ProgramRun result = run({"VANTOLE.CFG"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(present(removed), std::vector<std::string>{});
  EXPECT_EQ(present(kept), kept);
  EXPECT_TRUE(has("NETIMP"));
  EXPECT_TRUE(has("SUB/NETEXP"));
}

// A log that is a link into another directory: that directory is the
// log's, where the fresh log is made; the archive goes beside the link.
// The archive's directory is cleaned of temporary archives only while its
// own lock can be had: not while another run holds it.
TEST_F(StaleFiles, TheArchivesDirectoryIsCleanedUnderItsOwnLock) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  fs::create_directories(board.dir / "LOGS");
  fs::rename(board.dir / "HALDO.LOG", board.dir / "LOGS" / "haldo.log");
  fs::create_symlink("LOGS/haldo.log", board.dir / "HALDO.LOG");
  for (bool archive_dir_in_use : {false, true}) {
    SCOPED_TRACE(archive_dir_in_use ? "another run holds the archive's directory" : "free");
    const std::vector<std::string> in_log_dir = {"LOGS/VT010194.ZIP.abc123", "LOGS/MAIL.$$$"};
    const std::vector<std::string> in_archive_dir = {"VT020194.ZIP.abc123"};
    // No fresh log is made beside the link.
    const std::vector<std::string> kept = {"MAIL.$$$"};
    plant(in_log_dir);
    plant(in_archive_dir);
    plant(kept);
    const int other_run =
        archive_dir_in_use ? ::open(board.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (archive_dir_in_use) {
      ASSERT_EQ(::flock(other_run, LOCK_EX), 0);
    }
    const ProgramRun result = run({"VANTOLE.CFG"});
    if (archive_dir_in_use)
      ::close(other_run);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(present(in_log_dir), std::vector<std::string>{});
    EXPECT_EQ(present(in_archive_dir),
              archive_dir_in_use ? in_archive_dir : std::vector<std::string>{});
    EXPECT_EQ(present(kept), kept);
  }
}

// The clean-up program's own: the hidden replacement files of the log and
// a temporary log LOG.$$$.
TEST_F(StaleFiles, TheCleanupProgramRemovesItsOwnLeftOvers) {
  put("HALDO.LOG",
      dos_lines({"12-17-26 08:00:00 Tossing mail", "12-17-26 08:00:01 Area GENERAL ... 5 messages",
                 "12-18-26 08:00:00 Tossing mail"}));
  const std::vector<std::string> removed = {".HALDO.LOG.abc123", ".haldo.log.ABCDEF", "LOG.$$$"};
  const std::vector<std::string> kept = {".HALDO.LOG.abc",      "LOG.$$$X",     "MAIL.$$$",
                                         "VT010194.ZIP.abc123", ".BLT1.abcdef", ".HALDO.LOG"};
  plant(removed);
  plant(kept);
  const ProgramRun result = trim();
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(get("HALDO.LOG").find("End Of New Import Data"), std::string::npos);
  EXPECT_EQ(present(removed), std::vector<std::string>{});
  EXPECT_EQ(present(kept), kept);
}

// A log with the name of a temporary file is the log all the same.
TEST_F(StaleFiles, TheLogIsNeverRemoved) {
  const std::string log = read_bytes(fixture_path("e2e/HALDO.LOG"));
  put("MAIL.$$$", log);
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT", "MAIL.$$$"));
  EXPECT_EQ(run({"VANTOLE.CFG"}).exit_code, 0);
  EXPECT_EQ(get("MAIL.$$$"), log);

  put("LOG.$$$", log);
  RunOptions options;
  options.faketime = kTrimDay;
  const ProgramRun result = run_program(PELLIDOR_BINARY, {"LOG.$$$"}, board.dir, options);
  EXPECT_EQ(result.exit_code, 1);  // the log cannot be its own temporary log
  EXPECT_EQ(get("LOG.$$$"), log);
}

// Where no lock can be had the runs end at once, and remove nothing.
TEST_F(StaleFiles, WithoutALockNothingIsRemoved) {
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  // (A temporary log LOG.$$$ would be the trim's own.)
  const std::vector<std::string> left = {"VT010194.ZIP.abc123", "MAIL.$$$", ".BLT1.abcdef",
                                         ".HALDO.LOG.abc123"};
  for (const char* error : {"37" /* ENOLCK */, "22" /* EINVAL */, "95" /* EOPNOTSUPP */}) {
    SCOPED_TRACE(error);
    plant(left);
    RunOptions options;
    options.fail_calls = {{"FAIL_CALL", "flock"}, {"FAIL_COUNT", "0"}, {"FAIL_ERRNO", error}};
    const ProgramRun status = run({"VANTOLE.CFG"}, kToday, options);
    EXPECT_EQ(status.exit_code, 1) << status.output;
    const ProgramRun cleanup = trim(options);
    EXPECT_EQ(cleanup.exit_code, 1) << cleanup.output;
    EXPECT_EQ(present(left), left);
  }
}

}  // namespace
