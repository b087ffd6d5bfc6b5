// The first run of a new month: build/vantole closes January and reads on
// in a fresh log that begins with February's first line.
#include <signal.h>

#include <cerrno>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/emulator.h"
#include "support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

const char* kFirstOfFebruary = "1994-02-01 10:00:00";
const std::string kStars(62, '*');

const std::vector<std::string> kJanuary = {
    "01-28-94 10:00:00 Tossing mail",
    "01-28-94 10:00:01 Area GENERAL ... 5 messages",
    "01-31-94 22:00:00 Area SYSOPS ... 3 messages",
    "01-31-94 22:00:01 Area GENERAL: 2 message(s)",
};
const std::vector<std::string> kFebruary = {
    "02-01-94 00:01:00 Tossing mail",
    "02-01-94 00:01:01 Area GENERAL ... 4 messages",
    "02-01-94 00:01:02 Area NEWCONF ... 1 message",
    "02-01-94 00:01:03 Area GENERAL: 6 message(s)",
};

// The log header block.
std::vector<std::string> header_block() {
  return {std::string(30, '\xC4') + "[ HALDO LOG FILE ]" + std::string(31, '\xC4'), "",
          std::string(79, '\xC4')};
}

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A bulletin of the demo board's December as the last run in January wrote
// it: the same tables, the dates of January's last day and period.
std::string january_bulletin(const std::string& name) {
  std::string bytes = read_bytes(fixture_path("e2e/PCB/" + name));
  for (const auto& [december, january] :
       {std::pair<std::string, std::string>{"12-01-26", "01-28-94"}, {"12-22-26", "01-31-94"}}) {
    for (size_t at = bytes.find(december); at != std::string::npos;
         at = bytes.find(december, at + 1))
      bytes.replace(at, december.size(), january);
  }
  return bytes;
}

// The names and bytes of a ZIP archive's entries.
std::vector<std::pair<std::string, std::string>> zip_contents(const fs::path& path) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const ZipEntry& entry : zip_entries(path))
    contents.emplace_back(entry.name, entry.bytes);
  return contents;
}

class Rollover : public StatusRun {
 protected:
  void SetUp() override {
    StatusRun::SetUp();
    configure("HALDO.LOG");
    put("HALDO.LOG", dos_lines(joined(kJanuary, kFebruary)));
    // The bulletins of the last run in January.
    for (const char* bulletin : {"BLT1", "BLT2", "BLT3"})
      put(bulletin, january_bulletin(bulletin));
  }

  void configure(const std::string& log) {
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Fido Net", log, "BLT1", "BLT2",
                                  "BLT3", "PCB", "BRIGHT"}));
  }

  // A command interpreter that appends its arguments to RECORD and ends
  // with PROBE_EXIT, or 0.
  std::string recording_interpreter() {
    const fs::path script = board.dir / "interpreter";
    write_bytes(script, "#!/bin/sh\necho \"$*\" >> \"$RECORD\"\nexit ${PROBE_EXIT:-0}\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }

  ProgramRun run_on(const char* when, RunOptions options = {}) {
    return run({"VANTOLE.CFG"}, when, options);
  }

  std::string records() { return get("VANTOLE.ERR"); }
};

// The whole rollover with the built-in archiver: the fresh log, the archive
// of the old log and the three bulletins, the new monthly totals file, and
// February's counts only in the bulletins.
TEST_F(Rollover, ClosesTheOldMonthAndCountsTheNewOne) {
  const std::string old_log = get("HALDO.LOG");
  const std::string old_bulletins[] = {get("BLT1"), get("BLT2"), get("BLT3")};
  const ProgramRun result = run_on(kFirstOfFebruary);
  EXPECT_EQ(result.exit_code, 0) << result.output;

  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
  EXPECT_EQ(zip_contents(board.dir / "VT020194.ZIP"),
            (std::vector<std::pair<std::string, std::string>>{{"HALDO.LOG", old_log},
                                                              {"BLT1", old_bulletins[0]},
                                                              {"BLT2", old_bulletins[1]},
                                                              {"BLT3", old_bulletins[2]}}));
  expect_fixture("rollover/FIDONET.TOT", get("FIDONET.TOT"));
  EXPECT_FALSE(has("MAIL.$$$"));
  // Only the NetIndex record: nothing went wrong.
  EXPECT_EQ(records().find("Error on:", records().find("NetIndex") + 1), std::string::npos)
      << records();

  // The bulletins hold February only, its first line included.
  const std::string import_bulletin = get("BLT1");
  EXPECT_NE(import_bulletin.find("@X0FGENERAL@X09................ @X0A   4  @X0B    4"),
            std::string::npos)
      << import_bulletin;
  EXPECT_EQ(import_bulletin.find("SYSOPS"), std::string::npos);
  EXPECT_NE(import_bulletin.find("@X0E02-01-94@X0F through @X0E02-01-94@X0F in @X0B2@X0F"),
            std::string::npos);
  EXPECT_NE(get("BLT2").find("@X0FGENERAL@X09................ @X0A   6  @X0B    6"),
            std::string::npos);
}

// A second rollover appends its record to the monthly totals file, without
// a second heading, and archives into the day's own archive.
TEST_F(Rollover, TheNextMonthAddsARecordWithoutAHeading) {
  ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
  const std::string february_totals = get("FIDONET.TOT");
  put("HALDO.LOG", get("HALDO.LOG") + dos_lines({"03-01-94 00:05:00 Area GENERAL ... 2 messages",
                                                 "03-01-94 00:05:01 Done"}));
  ASSERT_EQ(run_on("1994-03-01 08:00:00").exit_code, 0);
  const std::string totals = get("FIDONET.TOT");
  ASSERT_EQ(totals.rfind(february_totals, 0), 0u);
  const std::string added = totals.substr(february_totals.size());
  EXPECT_EQ(added,
            dos_lines({"@X0DExport: @X0FTotal Messages @X0E02-01-94@X0F through @X0E02-01-94@X0F "
                       "in @X0B2@X0F conferences: @X0C6",
                       "@X0BImport: @X0FTotal Messages @X0E02-01-94@X0F through @X0E02-01-94@X0F "
                       "in @X0B2@X0F conferences: @X0C5",
                       ""}));
  EXPECT_TRUE(has("VT030194.ZIP"));
}

// A bulletin whose file name is taken in the month's archive goes into it
// under a free name made from it: the archived log stays the old log, and
// both bulletins of one file name are kept, each byte for byte.
TEST_F(Rollover, ABulletinOfATakenNameGoesUnderAFreeOne) {
  using Contents = std::vector<std::pair<std::string, std::string>>;
  const std::string old_log = get("HALDO.LOG");
  const std::string bulletins[] = {get("BLT1"), get("BLT2"), get("BLT3")};
  const struct {
    const char* what;
    std::vector<std::string> paths;  // Import, Export and Last-import bulletin
    Contents archived;
  } cases[] = {
      {"an Import bulletin named like the log",
       {"SUB/HALDO.LOG", "BLT2", "BLT3"},
       {{"HALDO.LOG", old_log},
        {"HALDO.LOG.2", bulletins[0]},
        {"BLT2", bulletins[1]},
        {"BLT3", bulletins[2]}}},
      {"two bulletins of one name",
       {"X/BLT", "Y/BLT", "BLT3"},
       {{"HALDO.LOG", old_log},
        {"BLT", bulletins[0]},
        {"BLT.2", bulletins[1]},
        {"BLT3", bulletins[2]}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"VT020194.ZIP", "FIDONET.TOT", "VANTOLE.ERR"})
      fs::remove(board.dir / name);
    put("HALDO.LOG", old_log);
    for (size_t i = 0; i < 3; ++i) {
      fs::create_directories((board.dir / c.paths[i]).parent_path());
      put(c.paths[i], bulletins[i]);
    }
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Fido Net", "HALDO.LOG", c.paths[0],
                                  c.paths[1], c.paths[2], "PCB", "BRIGHT"}));
    const ProgramRun result = run_on(kFirstOfFebruary);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(zip_contents(board.dir / "VT020194.ZIP"), c.archived);
    EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
    EXPECT_EQ(records().find("Error on:", records().find("NetIndex") + 1), std::string::npos)
        << records();
  }
}

// Two boards whose logs share one directory roll over on the same day into
// the same archive: the second board's log and bulletins go beside the
// first board's, whose bulletins keep their names; every file both runs
// archived is there, byte for byte.
TEST_F(Rollover, TwoBoardsOfOneLogDirectoryShareTheDaysArchive) {
  const fs::path mail = board.dir / "MAIL";
  fs::create_directories(mail);
  Board second = make_board();
  const std::vector<std::string> second_january = {
      "01-30-94 08:00:00 Tossing mail",
      "01-30-94 08:00:01 Area ECHOES ... 9 messages",
  };
  const std::string logs[] = {get("HALDO.LOG"), dos_lines(joined(second_january, kFebruary))};
  const std::string first_bulletins[] = {get("BLT1"), get("BLT2"), get("BLT3")};
  std::string second_bulletins[3];
  for (int i = 0; i < 3; ++i) {
    const std::string name = "BLT" + std::to_string(i + 1);
    second_bulletins[i] = read_bytes(fixture_path("e2e/ANSI/" + name));
    write_bytes(second.dir / name, second_bulletins[i]);
  }
  fs::rename(board.dir / "HALDO.LOG", mail / "HALDO.LOG");
  write_bytes(mail / "RIME.LOG", logs[1]);
  configure("M:\\HALDO.LOG");
  write_bytes(second.dir / "VANTOLE.CFG",
              dos_lines({"The Second Board", "x", "Rime", "M:\\RIME.LOG", "BLT1", "BLT2", "BLT3",
                         "ANSI", "BRIGHT"}));
  RunOptions options;
  options.faketime = kFirstOfFebruary;
  options.env = {{"DOS_DRIVE_M", mail.string()}};
  const ProgramRun first_run = run_vantole(board, {"VANTOLE.CFG"}, options);
  const ProgramRun second_run = run_vantole(second, {"VANTOLE.CFG"}, options);
  const std::string second_records =
      file_exists(second.dir / "VANTOLE.ERR") ? read_bytes(second.dir / "VANTOLE.ERR") : "";
  remove_board(second);
  ASSERT_EQ(first_run.exit_code, 0) << first_run.output;
  ASSERT_EQ(second_run.exit_code, 0) << second_run.output;
  EXPECT_EQ(zip_contents(mail / "VT020194.ZIP"),
            (std::vector<std::pair<std::string, std::string>>{{"HALDO.LOG", logs[0]},
                                                              {"BLT1", first_bulletins[0]},
                                                              {"BLT2", first_bulletins[1]},
                                                              {"BLT3", first_bulletins[2]},
                                                              {"RIME.LOG", logs[1]},
                                                              {"BLT1.2", second_bulletins[0]},
                                                              {"BLT2.2", second_bulletins[1]},
                                                              {"BLT3.2", second_bulletins[2]}}));
  EXPECT_EQ(second_records.find("Error on:", second_records.find("NetIndex") + 1),
            std::string::npos)
      << second_records;
}

// With COMSPEC set, the interpreter gets one start per file, in this order,
// with exactly this tail.
TEST_F(Rollover, StartsTheInterpreterOncePerFile) {
  RunOptions options;
  options.env = {{"COMSPEC", recording_interpreter()}, {"RECORD", (board.dir / "record").string()}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  EXPECT_EQ(get("record"),
            "/C PKZIP.EXE -a -ex VT020194 HALDO.LOG > NUL\n"
            "/C PKZIP.EXE -a -ex VT020194 BLT1 > NUL\n"
            "/C PKZIP.EXE -a -ex VT020194 BLT2 > NUL\n"
            "/C PKZIP.EXE -a -ex VT020194 BLT3 > NUL\n");
  EXPECT_FALSE(has("VT020194.LOG"));
  EXPECT_TRUE(has("FIDONET.TOT"));
}

// The monthly totals take each bulletin's totals line as far as its first
// 1024 bytes (our own bulletins' lines are far shorter), and a bulletin is
// never held in memory beyond that: one that is a single line of a
// gigabyte (a sparse file) is read with 512 MB of address space. That one
// has no totals line for January, whose export totals are then counted
// from the old log. An interpreter that only records stands in for the
// archiver.
TEST_F(Rollover, ABulletinsTotalsLineIsReadUpTo1024Bytes) {
  RunOptions options;
  options.env = {{"COMSPEC", recording_interpreter()}, {"RECORD", (board.dir / "record").string()}};
  if (!address_space_can_be_limited())
    GTEST_SKIP() << "the address space of a sanitizer build cannot be limited";
  options.address_space_limit = 512L << 20;
  const std::string totals_line =
      "Total Messages 01-28-94 through 01-31-94 " + std::string(3000, 'x');
  put("BLT1", dos_lines({"heading", "  " + totals_line, "last line"}));
  fs::resize_file(board.dir / "BLT2", 0);
  fs::resize_file(board.dir / "BLT2", 1L << 30);
  const ProgramRun result = run_on(kFirstOfFebruary, options);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const std::string totals = get("FIDONET.TOT");
  const size_t record = totals.find("@X0DExport: ");
  ASSERT_NE(record, std::string::npos) << totals;
  EXPECT_EQ(totals.substr(record),
            dos_lines({"@X0DExport: @X0FTotal Messages @X0E01-28-94@X0F through @X0E01-31-94@X0F "
                       "in @X0B2@X0F conferences: @X0C2",
                       "@X0BImport: " + totals_line.substr(0, 1022), ""}));
}

// An archiver that fails: the old log is kept beside the archive, named in
// a record right after the failure's; the bulletins' exit codes are not
// examined, so the monthly totals are updated all the same.
TEST_F(Rollover, AnOldLogThatWasNotArchivedIsKept) {
  const std::string old_log = get("HALDO.LOG");
  put("VT020194.LOG", "kept by an earlier run\r\n");
  RunOptions options;
  options.env = {{"COMSPEC", recording_interpreter()},
                 {"RECORD", (board.dir / "record").string()},
                 {"PROBE_EXIT", "1"}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  EXPECT_EQ(get("VT020194.L01"), old_log);
  EXPECT_EQ(get("VT020194.LOG"), "kept by an earlier run\r\n");
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
  EXPECT_NE(records().find("\r\nUnable to perform archive procedure on HALDO.LOG\r\n"
                           "Command Line: VANTOLE VANTOLE.CFG\r\n"
                           "Vital! Check contents of VANTOLE.CFG for valid entries!\r\n" +
                           kStars +
                           "\r\nError on: 02-01-94 - 10:00a\r\nFido Net\r\n"
                           "Old log kept as VT020194.L01\r\n"),
            std::string::npos)
      << records();
  EXPECT_TRUE(has("FIDONET.TOT"));
}

// A COMSPEC that names nothing that can run: no start can be made, so the
// log is kept and the monthly totals are not touched.
TEST_F(Rollover, AnInterpreterThatCannotStart) {
  if (kUnderEmulator)
    GTEST_SKIP() << "qemu-user runs posix_spawn's child as a fork, not in the parent's memory, "
                    "so a failed exec comes back as the child's exit, not from posix_spawn";
  RunOptions options;
  options.env = {{"COMSPEC", (board.dir / "no-such-program").string()}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  EXPECT_TRUE(has("VT020194.LOG"));
  EXPECT_NE(records().find("\r\nUnable to perform archive procedure on HALDO.LOG\r\n"),
            std::string::npos);
  EXPECT_NE(records().find("\r\nProblem with archive procedure on Bulletins\r\n"),
            std::string::npos);
  EXPECT_FALSE(has("FIDONET.TOT"));
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
}

// Without an Import bulletin the monthly totals are skipped; the log is
// archived, replaced and read on all the same.
TEST_F(Rollover, WithoutAnImportBulletinNoMonthlyTotals) {
  fs::remove(board.dir / "BLT1");
  ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
  EXPECT_NE(records().find("\r\nBLT1 or BLT2 not found. No Monthly Total bulletin update\r\n"),
            std::string::npos);
  EXPECT_FALSE(has("FIDONET.TOT"));
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
  EXPECT_EQ(zip_contents(board.dir / "VT020194.ZIP").size(), 3u);  // BLT1 is missing
  EXPECT_NE(get("BLT1").find("NEWCONF"), std::string::npos);
}

// The month's record holds the month's own totals, however the last run
// before the turn ended. When the log could not be found at the month's
// first run (a tosser renaming it at that moment), that run left
// "No Entries Found!" bulletins; the next run closes the month from the old
// log itself, and records what a run on January's last evening would have.
TEST_F(Rollover, AMonthWhoseBulletinsSayNoEntriesIsCountedFromItsLog) {
  // The record of January when its last evening's bulletins close it.
  put("HALDO.LOG", dos_lines(kJanuary));
  ASSERT_EQ(run_on("1994-01-31 23:00:00").exit_code, 0);
  put("HALDO.LOG", dos_lines(joined(kJanuary, kFebruary)));
  ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
  const std::string from_the_bulletins = get("FIDONET.TOT");
  ASSERT_NE(from_the_bulletins.find("Import: @X0FTotal Messages @X0E01-28-94"), std::string::npos)
      << from_the_bulletins;

  // The same month, its first run not finding the log.
  for (const char* name : {"FIDONET.TOT", "VT020194.ZIP", "VANTOLE.ERR"})
    fs::remove(board.dir / name);
  put("HALDO.LOG", dos_lines(kJanuary));
  ASSERT_EQ(run_on("1994-01-31 23:00:00").exit_code, 0);
  put("HALDO.LOG", dos_lines(joined(kJanuary, kFebruary)));
  RunOptions missing;
  missing.fail_calls = {{"FAIL_CALL", "open"}, {"FAIL_PATH", "HALDO.LOG"}, {"FAIL_ERRNO", "2"}};
  ASSERT_EQ(run_on(kFirstOfFebruary, missing).exit_code, 1);
  ASSERT_NE(get("BLT1").find("No Entries Found!"), std::string::npos) << get("BLT1");
  ASSERT_FALSE(has("FIDONET.TOT"));
  ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
  EXPECT_EQ(get("FIDONET.TOT"), from_the_bulletins);
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
}

// Bulletins of another period describe no month of this log either: the
// record then holds the old log's own counts.
TEST_F(Rollover, BulletinsOfAnotherPeriodGiveWayToTheLogsCounts) {
  for (const char* name : {"BLT1", "BLT2", "BLT3"})
    put(name, read_bytes(fixture_path(std::string("e2e/PCB/") + name)));  // December 2026's
  ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
  const std::string totals = get("FIDONET.TOT");
  EXPECT_EQ(totals.substr(totals.find("@X0DExport: ")),
            dos_lines({"@X0DExport: @X0FTotal Messages @X0E01-28-94@X0F through @X0E01-31-94@X0F "
                       "in @X0B2@X0F conferences: @X0C2",
                       "@X0BImport: @X0FTotal Messages @X0E01-28-94@X0F through @X0E01-31-94@X0F "
                       "in @X0B2@X0F conferences: @X0C8",
                       ""}));
}

// The log on drive C: (DOS_DRIVE_C): the fresh log and the archive in its
// directory, the totals file in the current directory.
TEST_F(Rollover, ALogOnAMappedDrive) {
  fs::create_directories(board.dir / "drive" / "mail");
  fs::rename(board.dir / "HALDO.LOG", board.dir / "drive" / "mail" / "haldo.log");
  configure("C:\\MAIL\\HALDO.LOG");
  RunOptions options;
  options.env = {{"DOS_DRIVE_C", (board.dir / "drive").string()}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  const fs::path mail = board.dir / "drive" / "mail";
  EXPECT_EQ(read_bytes(mail / "haldo.log"), dos_lines(joined(header_block(), kFebruary)));
  EXPECT_EQ(zip_contents(mail / "VT020194.ZIP").size(), 4u);
  EXPECT_FALSE(file_exists(mail / "MAIL.$$$"));
  EXPECT_FALSE(file_exists(mail / "HALDO.LOG"));  // the old name, as it was in its case
  EXPECT_TRUE(has("FIDONET.TOT"));
}

// A long log killed at many moments of its rollover: the log is always
// either the whole old log or the whole fresh log, and a run after the kill
// completes the rollover, leaving the archive as a clean run does. Each
// moment begins where a first rollover of the day begins: January's log
// and bulletins, no archive (one that holds the month already is not
// written again, so its rename and sync would never come).
TEST_F(Rollover, AKillAtAnyMomentLeavesAWholeLog) {
  const ProgramRun made =
      run_program(build_path("mklog"),
                  {"--from", "01-30-94", "--to", "02-01-94", "--runs-per-day", "200", "--seed", "5",
                   "--output", (board.dir / "HALDO.LOG").string()},
                  board.dir);
  ASSERT_EQ(made.exit_code, 0);
  const std::string old_log = get("HALDO.LOG");
  const size_t february = old_log.find("\r\n02-01-94") + 2;
  ASSERT_NE(february, std::string::npos + 2);
  const std::string fresh_log = dos_lines(header_block()) + old_log.substr(february);

  const std::vector<KillMoment> moments = kill_moments(
      {
          {{{"FAIL_CALL", "write"}, {"FAIL_PATH", "MAIL.$$$"}, {"FAIL_NTH", "1"}}},
          {{{"FAIL_CALL", "write"}, {"FAIL_PATH", "MAIL.$$$"}, {"FAIL_NTH", "2"}}},
          {{{"FAIL_CALL", "fsync"}, {"FAIL_PATH", "MAIL.$$$"}}},
          {{{"FAIL_CALL", "open"}, {"FAIL_PATH", "VT020194.ZIP"}}},
          {{{"FAIL_CALL", "rename"}, {"FAIL_PATH", "VT020194.ZIP"}}},
          // After the archive's rename, before its directory is synced.
          {{{"FAIL_CALL", "fsync"}, {"FAIL_PATH", "VT020194.ZIP"}}},
          {{{"FAIL_CALL", "rename"}, {"FAIL_PATH", "HALDO.LOG"}}},
          {{{"FAIL_CALL", "open"}, {"FAIL_PATH", "FIDONET.TOT"}}},
      },
      8, 60, 11);
  const std::vector<std::pair<std::string, std::string>> archived = {
      {"HALDO.LOG", old_log}, {"BLT1", get("BLT1")}, {"BLT2", get("BLT2")}, {"BLT3", get("BLT3")}};
  for (const KillMoment& moment : moments) {
    SCOPED_TRACE(describe(moment));
    for (const auto& [name, bytes] : archived)
      put(name, bytes);
    fs::remove(board.dir / "VT020194.ZIP");
    const ProgramRun killed = run_on(kFirstOfFebruary, killed_at(moment));
    const std::string log = get("HALDO.LOG");
    EXPECT_TRUE(log == old_log || log == fresh_log) << "log of " << log.size() << " bytes";
    if (!moment.at.empty()) {
      EXPECT_EQ(killed.exit_code, 128 + SIGKILL) << killed.output;
    }
    // The next run finishes what the killed one began.
    ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
    EXPECT_EQ(get("HALDO.LOG"), fresh_log);
    EXPECT_EQ(zip_contents(board.dir / "VT020194.ZIP"), archived);
    EXPECT_FALSE(has("MAIL.$$$"));
  }
}

// A rollover that added the month's record but could not put the fresh log
// in its place (here: its rename fails) leaves the old log, so the next run
// closes the month again: the record stands in the totals file once.
TEST_F(Rollover, AMonthClosedAgainIsRecordedOnce) {
  for (const char* call : {"rename", "fsync"}) {
    SCOPED_TRACE(call);
    fs::remove(board.dir / "FIDONET.TOT");
    fs::remove(board.dir / "VT020194.ZIP");
    put("HALDO.LOG", dos_lines(joined(kJanuary, kFebruary)));
    for (const char* name : {"BLT1", "BLT2", "BLT3"})
      put(name, january_bulletin(name));
    RunOptions options;
    options.fail_calls = {{"FAIL_CALL", call}, {"FAIL_PATH", "HALDO.LOG"}};
    if (std::string(call) == "fsync")
      options.fail_calls = {{"FAIL_CALL", call}, {"FAIL_PATH", "MAIL.$$$"}};
    EXPECT_EQ(run_on(kFirstOfFebruary, options).exit_code, 101);
    ASSERT_TRUE(has("FIDONET.TOT"));
    ASSERT_EQ(get("HALDO.LOG"), dos_lines(joined(kJanuary, kFebruary)));
    ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
    expect_fixture("rollover/FIDONET.TOT", get("FIDONET.TOT"));
    EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
  }
}

// A rollover that archived the log and the bulletins but could not put the
// fresh log in its place (its rename fails) is done again by the next run,
// after the tosser has appended a line: the archived log is brought up to
// date with that line where it stands, and the bulletins, which the
// archive holds already, are not added again.
TEST_F(Rollover, ARolloverDoneAgainBringsTheArchivedLogUpToDate) {
  using Contents = std::vector<std::pair<std::string, std::string>>;
  const std::string bulletins[] = {get("BLT1"), get("BLT2"), get("BLT3")};
  RunOptions options;
  options.fail_calls = {{"FAIL_CALL", "rename"}, {"FAIL_PATH", "HALDO.LOG"}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 101);
  const std::string old_log = get("HALDO.LOG");
  ASSERT_EQ(zip_contents(board.dir / "VT020194.ZIP"), (Contents{{"HALDO.LOG", old_log},
                                                                {"BLT1", bulletins[0]},
                                                                {"BLT2", bulletins[1]},
                                                                {"BLT3", bulletins[2]}}));

  const std::string line = "02-01-94 09:00:00 Area GENERAL ... 1 message";
  put("HALDO.LOG", old_log + dos_lines({line}));
  ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
  EXPECT_EQ(zip_contents(board.dir / "VT020194.ZIP"),
            (Contents{{"HALDO.LOG", old_log + dos_lines({line})},
                      {"BLT1", bulletins[0]},
                      {"BLT2", bulletins[1]},
                      {"BLT3", bulletins[2]}}));
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(joined(header_block(), kFebruary), {line})));
}

// An Import bulletin that is there but cannot be read at the rollover (EIO
// here) ends the run before the fresh log takes the old one's place, with
// its code and record: the next run closes the month and records it once.
// (Recorded as "not found" and gone on, the month would be missing from
// the totals file for good.)
TEST_F(Rollover, ABulletinThatCannotBeReadLeavesTheMonthToTheNextRun) {
  RunOptions options;
  // The first open of BLT1 for reading is the archiver's, the second the
  // totals line's.
  options.fail_calls = {{"FAIL_CALL", "open"},
                        {"FAIL_PATH", "BLT1"},
                        {"FAIL_OPEN", "read"},
                        {"FAIL_NTH", "2"},
                        {"FAIL_ERRNO", std::to_string(EIO)}};
  const std::string old_log = get("HALDO.LOG");
  const ProgramRun faulted = run_on(kFirstOfFebruary, options);
  EXPECT_EQ(faulted.exit_code, 100) << faulted.output;
  EXPECT_NE(records().find("Program Error: 100"), std::string::npos) << records();
  EXPECT_EQ(records().find("No Monthly Total bulletin update"), std::string::npos) << records();
  EXPECT_EQ(get("HALDO.LOG"), old_log);
  EXPECT_FALSE(has("MAIL.$$$"));
  ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
  ASSERT_TRUE(has("FIDONET.TOT"));
  expect_fixture("rollover/FIDONET.TOT", get("FIDONET.TOT"));
}

// A monthly totals file that cannot be read where the month's record would
// end (EIO here) ends the run before the fresh log takes the old one's
// place, and the line on standard error names the totals file.
TEST_F(Rollover, ATotalsFileThatCannotBeReadNamesItself) {
  put("FIDONET.TOT", read_bytes(fixture_path("e2e/rollover/FIDONET.TOT")));
  const std::string old_log = get("HALDO.LOG");
  RunOptions options;
  options.standard_error = StandardError::kCaptured;
  options.fail_calls = {{"FAIL_CALL", "pread"}, {"FAIL_PATH", "FIDONET.TOT"}};
  const ProgramRun faulted = run_on(kFirstOfFebruary, options);
  EXPECT_EQ(faulted.exit_code, 100) << faulted.output;
  EXPECT_EQ(faulted.errors, "vantole: cannot read FIDONET.TOT: Input/output error\n");
  EXPECT_EQ(get("HALDO.LOG"), old_log);
}

// A line the tosser appends while the archiver works is in the fresh log.
TEST_F(Rollover, ALineAppendedWhileArchivingIsInTheFreshLog) {
  const fs::path script = board.dir / "interpreter";
  write_bytes(script,
              "#!/bin/sh\n"
              "[ \"$6\" = HALDO.LOG ] && printf '02-01-94 09:59:59 appended while archiving\\r\\n'"
              " >> HALDO.LOG\nexit 0\n");
  fs::permissions(script, fs::perms::owner_all);
  RunOptions options;
  options.env = {{"COMSPEC", script.string()}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(joined(header_block(), kFebruary),
                                               {"02-01-94 09:59:59 appended while archiving"})));
}

// A break while the built-in archiver deflates a long log is seen at once:
// the archive under construction is dropped, an archive of the day that was
// there stays as it was, the old log stays in its place and the fresh log
// is removed.
TEST_F(Rollover, ABreakWhileArchivingEndsTheRunAtOnce) {
  ASSERT_EQ(run_program(build_path("mklog"),
                        {"--from", "01-01-94", "--to", "02-01-94", "--runs-per-day", "500",
                         "--seed", "8", "--output", (board.dir / "HALDO.LOG").string()},
                        board.dir)
                .exit_code,
            0);
  const std::string old_log = get("HALDO.LOG");
  put("NOTE", "an earlier archive\r\n");
  ASSERT_EQ(run_program("/usr/bin/zip", {"-q", "VT020194.ZIP", "NOTE"}, board.dir).exit_code, 0);
  fs::remove(board.dir / "NOTE");
  const std::string old_archive = get("VT020194.ZIP");

  std::chrono::steady_clock::time_point broken{};
  RunOptions options;
  options.while_running = [&](pid_t pid) {
    // The archive's temporary file shows that deflating has begun: on
    // many cores it takes a tenth of a second, so the break comes at once.
    for (int waited = 0; waited < 20000; ++waited) {
      for (const auto& entry : fs::directory_iterator(board.dir)) {
        if (entry.path().filename().string().rfind("VT020194.ZIP.", 0) == 0) {
          broken = std::chrono::steady_clock::now();
          kill(pid, SIGTERM);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  const ProgramRun result = run_on(kFirstOfFebruary, options);
  const auto took = std::chrono::steady_clock::now() - broken;
  ASSERT_NE(broken.time_since_epoch().count(), 0) << "the archiver never began";
  EXPECT_EQ(result.exit_code, 255) << result.output;
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(get("HALDO.LOG"), old_log);
  EXPECT_EQ(get("VT020194.ZIP"), old_archive);
  EXPECT_EQ(names(), (std::vector<std::string>{"BLT1", "BLT2", "BLT3", "HALDO.LOG", "VANTOLE.CFG",
                                               "VANTOLE.ERR", "VT020194.ZIP", "vantole"}));
  EXPECT_NE(records().find("\r\nUser Termination\r\n"), std::string::npos);
}

// An archive that cannot be put on the disk is no archive of the old log:
// the old log is kept beside it.
TEST_F(Rollover, AnArchiveThatCannotBeSyncedKeepsTheOldLog) {
  const std::string old_log = get("HALDO.LOG");
  RunOptions options;
  options.fail_calls = {{"FAIL_CALL", "fsync"}, {"FAIL_PATH", "VT020194.ZIP"}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  EXPECT_NE(records().find("\r\nUnable to perform archive procedure on HALDO.LOG\r\n"),
            std::string::npos);
  EXPECT_NE(records().find("\r\nOld log kept as VT020194.LOG\r\n"), std::string::npos);
  EXPECT_EQ(get("VT020194.LOG"), old_log);
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
}

// A log that is a symbolic link: the old log kept after a failed archive is
// the file the link points to, not a second link to the fresh log.
TEST_F(Rollover, AnOldLogKeptThroughASymbolicLinkHoldsTheOldMonth) {
  const std::string old_log = get("HALDO.LOG");
  fs::create_directories(board.dir / "store");
  fs::rename(board.dir / "HALDO.LOG", board.dir / "store" / "REAL.LOG");
  fs::create_symlink("store/REAL.LOG", board.dir / "HALDO.LOG");
  RunOptions options;
  options.env = {{"COMSPEC", recording_interpreter()},
                 {"RECORD", (board.dir / "record").string()},
                 {"PROBE_EXIT", "1"}};
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  EXPECT_EQ(get("VT020194.LOG"), old_log);
  EXPECT_TRUE(fs::is_symlink(board.dir / "HALDO.LOG"));
  EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
  EXPECT_NE(records().find("\r\nOld log kept as VT020194.LOG\r\n"), std::string::npos);
}

// A link planted under the fresh log's name MAIL.$$$ is removed, not written
// through: the monthly totals file it names keeps its history.
TEST_F(Rollover, ALinkPlantedAsTheFreshLogIsNotWrittenThrough) {
  const std::string history = "the months' totals so far\r\n";
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    put("HALDO.LOG", dos_lines(joined(kJanuary, kFebruary)));
    put("FIDONET.TOT", history);
    fs::remove(board.dir / "VT020194.ZIP");
    if (hard) {
      fs::create_hard_link(board.dir / "FIDONET.TOT", board.dir / "MAIL.$$$");
    } else {
      fs::create_symlink("FIDONET.TOT", board.dir / "MAIL.$$$");
    }
    ASSERT_EQ(run_on(kFirstOfFebruary).exit_code, 0);
    EXPECT_EQ(get("FIDONET.TOT").rfind(history, 0), 0u);
    EXPECT_NE(get("FIDONET.TOT").find("Import: "), std::string::npos);
    EXPECT_EQ(get("HALDO.LOG"), dos_lines(joined(header_block(), kFebruary)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(board.dir / "MAIL.$$$")));
  }
}

// Any bulletin that cannot be archived is recorded, not only the last; one
// that does not exist yet (the first month) is no failure.
TEST_F(Rollover, EveryBulletinThatCannotBeArchivedIsRecorded) {
  const struct {
    const char* what;
    std::string script;
    const char* missing;
    bool recorded;
  } cases[] = {
      {"the Import bulletin fails", "[ \"$6\" = BLT1 ] && exit 3\nexit 0\n", nullptr, true},
      {"the Export bulletin fails", "[ \"$6\" = BLT2 ] && exit 3\nexit 0\n", nullptr, true},
      {"no Last-import bulletin yet", "[ -f \"$6\" ] || exit 12\nexit 0\n", "BLT3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("HALDO.LOG", dos_lines(joined(kJanuary, kFebruary)));
    for (const char* name : {"BLT1", "BLT2", "BLT3"})
      put(name, read_bytes(fixture_path(std::string("e2e/PCB/") + name)));
    if (c.missing != nullptr)
      fs::remove(board.dir / c.missing);
    fs::remove(board.dir / "VANTOLE.ERR");
    fs::remove(board.dir / "FIDONET.TOT");
    const fs::path script = board.dir / "interpreter";
    write_bytes(script, "#!/bin/sh\n" + c.script);
    fs::permissions(script, fs::perms::owner_all);
    RunOptions options;
    options.env = {{"COMSPEC", script.string()}};
    ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
    EXPECT_EQ(
        records().find("\r\nProblem with archive procedure on Bulletins\r\n") != std::string::npos,
        c.recorded)
        << records();
    EXPECT_TRUE(has("FIDONET.TOT"));
  }
}

// An old log that was not archived is kept as VT020194.LOG, then .L01 up
// to .L99; when every one of those names is taken, the run ends with the
// old log still in its place.
TEST_F(Rollover, KeptLogNamesRunToL99) {
  const std::string old_log = get("HALDO.LOG");
  RunOptions options;
  options.env = {{"COMSPEC", recording_interpreter()},
                 {"RECORD", (board.dir / "record").string()},
                 {"PROBE_EXIT", "1"}};
  put("VT020194.LOG", "kept\r\n");
  for (int k = 1; k <= 98; ++k)
    put("VT020194.L" + std::string(k < 10 ? "0" : "") + std::to_string(k), "kept\r\n");
  ASSERT_EQ(run_on(kFirstOfFebruary, options).exit_code, 0);
  EXPECT_EQ(get("VT020194.L99"), old_log);
  EXPECT_NE(records().find("\r\nOld log kept as VT020194.L99\r\n"), std::string::npos);

  put("HALDO.LOG", old_log);
  const ProgramRun refused = run_on(kFirstOfFebruary, options);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(get("HALDO.LOG"), old_log);
  EXPECT_FALSE(has("MAIL.$$$"));
  EXPECT_NE(records().find("\r\nUnable to keep the old log as VT020194\r\n"), std::string::npos)
      << records();
}

}  // namespace
