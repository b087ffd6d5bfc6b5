// Two runs at once on one board: build/vantole and build/pellidor each take
// the lock of the log's directory for the whole run, so a second run waits
// for the first. One that waits a minute in vain ends with its record,
// having changed nothing; runs started together end as if one had come
// after the other.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/status_board.h"
#include "support/call_log.h"
#include "support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const char* kFirstOfFebruary = "1994-02-01 10:00:00";
const char* kTrimDay = "2026-12-18 13:00:00";

// The log header block a fresh log begins with.
std::string header_block() {
  return dos_lines({std::string(30, '\xC4') + "[ HALDO LOG FILE ]" + std::string(31, '\xC4'), "",
                    std::string(79, '\xC4')});
}

// January's last days and February's first day: the run of 02-01-94 rolls
// over.
std::string rollover_log() {
  return dos_lines(
      {"01-31-94 22:00:00 Tossing mail", "01-31-94 22:00:01 Area GENERAL ... 3 messages",
       "02-01-94 00:01:00 Tossing mail", "02-01-94 00:01:01 Area GENERAL ... 4 messages"});
}

// Old days and today: the run of 12-18-26 trims it.
std::string trim_log(const std::string& old_conference) {
  return dos_lines({"12-17-26 08:00:00 Tossing mail",
                    "12-17-26 08:00:01 Area " + old_conference + " ... 5 messages",
                    "12-18-26 08:00:00 Tossing mail",
                    "12-18-26 08:00:01 Area TODAY ... 2 messages"});
}

// The lock another run holds: flock on the directory, as the programs take
// it. Closing the descriptor releases it.
int hold_lock(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX), 0);
  return fd;
}

long milliseconds_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The runs, started together, each in a thread of its own.
std::vector<ProgramRun> together(const std::vector<std::function<ProgramRun()>>& runs) {
  std::vector<ProgramRun> results(runs.size());
  std::vector<std::thread> threads;
  for (size_t k = 0; k < runs.size(); ++k)
    threads.emplace_back([&, k] { results[k] = runs[k](); });
  for (std::thread& thread : threads)
    thread.join();
  return results;
}

class TwoRuns : public StatusRun {
 protected:
  void configure(const std::string& log) {
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Fido Net", log, "BLT1", "BLT2",
                                  "BLT3", "PCB", "BRIGHT"}));
    // The bulletins of the last run in January.
    for (const char* bulletin : {"BLT1", "BLT2", "BLT3"})
      put(bulletin, read_bytes(fixture_path(std::string("e2e/PCB/") + bulletin)));
  }

  // Everything but the program's link, for a case of its own.
  void clear_board() {
    for (const auto& entry : fs::directory_iterator(board.dir)) {
      if (entry.path().filename() != "vantole")
        fs::remove_all(entry.path());
    }
  }

  // Every file below the board but the error files, with its bytes.
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(board.dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && !entry.is_symlink() && name != "VANTOLE.ERR" &&
          name != "PELLIDOR.ERR")
        found[fs::relative(entry.path(), board.dir).string()] = read_bytes(entry.path());
    }
    return found;
  }

  // The names of the files that differ from `before`: changed, new or gone.
  std::vector<std::string> changed_names(const std::map<std::string, std::string>& before) {
    std::map<std::string, std::string> now = files();
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
      if (now.count(name) == 0 || now[name] != bytes)
        changed.push_back(name);
    }
    for (const auto& [name, bytes] : now) {
      if (before.count(name) == 0)
        changed.push_back(name);
    }
    return changed;
  }

  // A mail log that mklog writes, with these options.
  void make_log(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--output", (board.dir / "HALDO.LOG").string()};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(run_program(build_path("mklog"), args, board.dir).exit_code, 0);
  }

  ProgramRun vantole(const char* when, RunOptions options = {}) {
    options.faketime = when;
    return run_vantole(board, {"VANTOLE.CFG"}, options);
  }
  ProgramRun pellidor(const char* when, const std::string& log = "HALDO.LOG",
                      RunOptions options = {}) {
    options.faketime = when;
    return run_program(PELLIDOR_BINARY, {log}, board.dir, options);
  }

  // The names of the archive's entries and the bytes of its HALDO.LOG.
  std::vector<std::string> archive_names(std::string& archived_log) {
    std::vector<std::string> names;
    for (const ZipEntry& entry : zip_entries(board.dir / "VT020194.ZIP")) {
      names.push_back(entry.name);
      if (entry.name == "HALDO.LOG")
        archived_log = entry.bytes;
    }
    return names;
  }

  // How many monthly totals records FIDONET.TOT holds.
  size_t totals_records() {
    const std::string totals = get("FIDONET.TOT");
    size_t count = 0;
    for (size_t at = totals.find("Export: "); at != std::string::npos;
         at = totals.find("Export: ", at + 1))
      ++count;
    return count;
  }
};

// With the lock taken for longer than a minute, the second run ends with
// its record and exit code 1 and changes no file: no bulletin, no log, no
// temporary file, not even the ones a killed run would have left. The
// programs' clocks run a hundred times as fast (libfaketime scales the
// monotonic clock the wait is measured on, and the sleeps between tries),
// so the minute passes in 0.6 s. The tries, as the fault library logs them
// on that clock, span a minute: not less, and not much more either.
TEST_F(TwoRuns, ARunThatFindsTheLockTakenWaitsAMinuteAndChangesNothing) {
  const std::string long_dir = "A_DIRECTORY_NAMED_AT_SUCH_LENGTH_THAT_THE_MESSAGE_IS_CUT";
  const struct {
    const char* what;
    bool cleanup;     // pellidor rather than vantole
    std::string dir;  // the log's, below the board
    bool has_log;
  } cases[] = {
      {"a rollover", false, "", true},
      {"a missing log", false, "", false},
      {"a log in a directory of a long name", false, long_dir, true},
      {"a trim", true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_board();
    const fs::path dir = board.dir / c.dir;
    fs::create_directories(dir);
    const std::string log = c.dir.empty() ? "HALDO.LOG" : c.dir + "\\HALDO.LOG";
    configure(log);
    if (c.has_log)
      write_bytes(dir / "HALDO.LOG", c.cleanup ? trim_log("OLD") : rollover_log());
    // What a run at work, or a killed one, has in the directory.
    for (const char* name : {"MAIL.$$$", "LOG.$$$", "VT010194.ZIP.abc123", ".HALDO.LOG.abc123"})
      write_bytes(dir / name, "another run's\r\n");
    put(".BLT1.abc123", "another run's\r\n");
    const std::map<std::string, std::string> before = files();

    RunOptions fast;
    fast.env = {{"FAKETIME_DONT_FAKE_MONOTONIC", "0"}};
    fast.timeout_seconds = 30;
    const fs::path calls_dir = make_temp_dir("lock-calls");
    fast.fail_calls = {call_log_setting(calls_dir / "calls.log")};
    const int other_run = hold_lock(dir);
    const Clock::time_point start = Clock::now();
    const ProgramRun result = c.cleanup ? pellidor("2026-12-18 13:00:00 x100", log, fast)
                                        : vantole("1994-02-01 10:00:00 x100", fast);
    const long waited_ms = milliseconds_since(start);
    ::close(other_run);
    const std::vector<LoggedCall> calls = read_call_log(calls_dir / "calls.log");
    fs::remove_all(calls_dir);

    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_GE(waited_ms, 500);
    // The first try and the last, on the programs' clock: a wait of a
    // minute and at most one more retry (50 ms), with room for a host that
    // is slow to run the program (10 s of its clock below, 20 s above: 0.1
    // and 0.2 s of real time).
    std::vector<long> tries;
    for (const LoggedCall& call : calls) {
      if (call.call == "flock" && call.path == fs::canonical(dir).string())
        tries.push_back(call.ms);
    }
    ASSERT_GE(tries.size(), 2u) << call_log_text(calls);
    EXPECT_GE(tries.back() - tries.front(), 50'000) << tries.size() << " tries";
    EXPECT_LE(tries.back() - tries.front(), 80'000) << tries.size() << " tries";
    EXPECT_EQ(changed_names(before), std::vector<std::string>{});
    const std::string message = (log + " is in use by another run").substr(0, 79);
    // On the screen the message wraps at the 80th column.
    EXPECT_NE(result.output.find("   " + message.substr(0, 70)), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Program Terminated!"), std::string::npos);
    if (c.cleanup) {
      EXPECT_NE(
          get("PELLIDOR.ERR").find(message + ": 12-18-26 - 13:00:0" /* the clock runs fast */),
          std::string::npos)
          << get("PELLIDOR.ERR");
      EXPECT_NE(get("PELLIDOR.ERR").find("\r\nHALDO.LOG was not altered in any way\r\n"),
                std::string::npos);
    } else {
      EXPECT_NE(
          get("VANTOLE.ERR")
              .find("\r\nFido Net\r\n" + message + "\r\nCommand Line: VANTOLE VANTOLE.CFG\r\n"),
          std::string::npos)
          << get("VANTOLE.ERR");
    }
  }
}

// The log another run replaces while this one waits for the lock, or is
// on its way to it (stalled: here its flock call is slow), is read as the
// other run left it: the lock comes before the log is opened, so both
// passes read the new log.
TEST_F(TwoRuns, ARunReadsTheLogAsTheRunBeforeItLeftIt) {
  const struct {
    const char* what;
    bool held;  // the other run holds the lock until it has replaced the log
    std::vector<std::pair<std::string, std::string>> fail_calls;
  } waits[] = {
      {"the lock released during the wait", true, {}},
      {"a run stalled before the lock", false, {{"FAIL_CALL", "flock"}, {"FAIL_DELAY_MS", "1500"}}},
  };
  for (const auto& wait : waits) {
    for (bool cleanup : {false, true}) {
      SCOPED_TRACE(std::string(wait.what) + (cleanup ? ", pellidor" : ", vantole"));
      clear_board();
      configure("HALDO.LOG");
      put("HALDO.LOG", trim_log("BEFORE"));
      RunOptions options;
      options.fail_calls = wait.fail_calls;
      const int other_run = wait.held ? hold_lock(board.dir) : -1;
      options.while_running = [&](pid_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait.held ? 300 : 500));
        put("REPLACED", trim_log("AFTER"));
        fs::rename(board.dir / "REPLACED", board.dir / "HALDO.LOG");
        if (other_run >= 0)
          ::close(other_run);
      };
      const Clock::time_point start = Clock::now();
      const ProgramRun result =
          cleanup ? pellidor(kTrimDay, "HALDO.LOG", options) : vantole(kTrimDay, options);
      EXPECT_GE(milliseconds_since(start), 300);
      EXPECT_EQ(result.exit_code, 0) << result.output;
      const std::string written = cleanup ? get("HALDO.LOG") : get("BLT1") + get("BLT2");
      EXPECT_NE(written.find("AFTER"), std::string::npos) << written;
      EXPECT_EQ(written.find("BEFORE"), std::string::npos) << written;
      if (cleanup) {
        EXPECT_NE(written.find("End Of New Import Data"), std::string::npos);
      }
    }
  }
}

// No lock to be had is no licence to go on: the directory cannot be opened
// (another user's, mode 0333; here its open fails) or its file system
// cannot lock. Either program then ends at once with its own record and
// exit code 1, and changes nothing.
TEST_F(TwoRuns, ALockThatCannotBeTakenEndsTheRunAndChangesNothing) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> fail_calls;
  } failures[] = {
      {"flock unsupported (ENOLCK)", {{"FAIL_CALL", "flock"}, {"FAIL_ERRNO", "37"}}},
      {"flock unsupported (EINVAL)", {{"FAIL_CALL", "flock"}, {"FAIL_ERRNO", "22"}}},
      {"flock unsupported (EOPNOTSUPP)", {{"FAIL_CALL", "flock"}, {"FAIL_ERRNO", "95"}}},
      {"the directory not readable (EACCES)",
       {{"FAIL_CALL", "open"}, {"FAIL_PATH", "LOGS"}, {"FAIL_ERRNO", "13"}}},
  };
  const fs::path logs = fs::canonical(board.dir) / "LOGS";
  const std::string message = ("Unable to lock " + logs.string()).substr(0, 79);
  for (const auto& failure : failures) {
    for (bool cleanup : {false, true}) {
      SCOPED_TRACE(std::string(failure.what) + (cleanup ? ", pellidor" : ", vantole"));
      clear_board();
      configure("LOGS\\HALDO.LOG");
      fs::create_directories(logs);
      write_bytes(logs / "HALDO.LOG", cleanup ? trim_log("OLD") : rollover_log());
      // What a killed run left stays: only a run with the lock removes it.
      write_bytes(logs / "MAIL.$$$", "another run's\r\n");
      const std::map<std::string, std::string> before = files();
      RunOptions options;
      options.fail_calls = failure.fail_calls;
      const ProgramRun result = cleanup ? pellidor(kTrimDay, "LOGS\\HALDO.LOG", options)
                                        : vantole(kFirstOfFebruary, options);
      EXPECT_EQ(result.exit_code, 1) << result.output;
      EXPECT_EQ(changed_names(before), std::vector<std::string>{});
      EXPECT_NE(result.output.find("Program Terminated!"), std::string::npos) << result.output;
      const std::string records = get(cleanup ? "PELLIDOR.ERR" : "VANTOLE.ERR");
      EXPECT_NE(records.find(message), std::string::npos) << records;
    }
  }
}

// A break during the wait ends the run as every break does, at once, and
// with nothing changed.
TEST_F(TwoRuns, ABreakEndsTheWait) {
  for (bool cleanup : {false, true}) {
    SCOPED_TRACE(cleanup ? "pellidor" : "vantole");
    clear_board();
    configure("HALDO.LOG");
    put("HALDO.LOG", cleanup ? trim_log("OLD") : rollover_log());
    const std::map<std::string, std::string> before = files();
    RunOptions options;
    options.while_running = [](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(pid, SIGTERM);
    };
    const int other_run = hold_lock(board.dir);
    const Clock::time_point start = Clock::now();
    const ProgramRun result =
        cleanup ? pellidor(kTrimDay, "HALDO.LOG", options) : vantole(kFirstOfFebruary, options);
    const long waited_ms = milliseconds_since(start);
    ::close(other_run);
    EXPECT_EQ(result.exit_code, 255) << result.output;
    EXPECT_LT(waited_ms, 5'000);
    EXPECT_EQ(changed_names(before), std::vector<std::string>{});
    EXPECT_NE(get(cleanup ? "PELLIDOR.ERR" : "VANTOLE.ERR").find("\r\nUser Termination\r\n"),
              std::string::npos);
  }
}

// Two rollovers started together: the second waits for the first and then
// counts the fresh log. The month is recorded once, the archive holds the
// old log, and the log is the fresh one.
TEST_F(TwoRuns, TwoRolloversAtOnceCloseTheMonthOnce) {
  make_log({"--from", "01-28-94", "--to", "02-01-94", "--runs-per-day", "300", "--seed", "5"});
  const std::string old_log = get("HALDO.LOG");
  const std::string fresh_log = header_block() + old_log.substr(old_log.find("\r\n02-01-94") + 2);
  for (int trial = 1; trial <= 3; ++trial) {
    SCOPED_TRACE(trial);
    clear_board();
    configure("HALDO.LOG");
    put("HALDO.LOG", old_log);
    // A log that the tosser and the board's programs share: the fresh log
    // keeps its mode, not the mode of a file one of the runs created.
    fs::permissions(board.dir / "HALDO.LOG", static_cast<fs::perms>(0666));
    const std::vector<ProgramRun> results = together(
        {[&] { return vantole(kFirstOfFebruary); }, [&] { return vantole(kFirstOfFebruary); }});
    for (const ProgramRun& result : results)
      EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(fs::status(board.dir / "HALDO.LOG").permissions(), static_cast<fs::perms>(0666));
    EXPECT_EQ(totals_records(), 1u) << get("FIDONET.TOT");
    std::string archived_log;
    EXPECT_EQ(archive_names(archived_log),
              (std::vector<std::string>{"HALDO.LOG", "BLT1", "BLT2", "BLT3"}));
    EXPECT_TRUE(archived_log == old_log) << "archived log of " << archived_log.size() << " bytes";
    EXPECT_TRUE(get("HALDO.LOG") == fresh_log) << "log of " << get("HALDO.LOG").size() << " bytes";
    EXPECT_FALSE(has("MAIL.$$$"));
  }
}

// Two trims started together end as two trims one after the other: the
// log holds every line once.
TEST_F(TwoRuns, TwoTrimsAtOnceTrimOneAfterTheOther) {
  make_log({"--from", "12-01-26", "--to", "12-18-26", "--until", "13:00", "--runs-per-day", "300",
            "--seed", "9"});
  const std::string old_log = get("HALDO.LOG");
  ASSERT_EQ(pellidor(kTrimDay).exit_code, 0);
  ASSERT_EQ(pellidor(kTrimDay).exit_code, 0);
  const std::string trimmed_twice = get("HALDO.LOG");
  ASSERT_NE(trimmed_twice, old_log);
  for (int trial = 1; trial <= 3; ++trial) {
    SCOPED_TRACE(trial);
    put("HALDO.LOG", old_log);
    const std::vector<ProgramRun> results =
        together({[&] { return pellidor(kTrimDay); }, [&] { return pellidor(kTrimDay); }});
    for (const ProgramRun& result : results)
      EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_TRUE(get("HALDO.LOG") == trimmed_twice)
        << "log of " << get("HALDO.LOG").size() << " bytes";
    EXPECT_FALSE(has("LOG.$$$"));
  }
}

// A rollover and a trim started together: whichever comes first, the
// month is recorded once, the archive holds the old log and the log is the
// fresh one. The trim finds a rollover due, or only today's lines after it.
TEST_F(TwoRuns, ARolloverAndATrimAtOnce) {
  make_log({"--from", "01-28-94", "--to", "02-01-94", "--runs-per-day", "300", "--seed", "5"});
  const std::string old_log = get("HALDO.LOG");
  const std::string fresh_log = header_block() + old_log.substr(old_log.find("\r\n02-01-94") + 2);
  for (int trial = 1; trial <= 3; ++trial) {
    SCOPED_TRACE(trial);
    clear_board();
    configure("HALDO.LOG");
    put("HALDO.LOG", old_log);
    const std::vector<ProgramRun> results = together(
        {[&] { return vantole(kFirstOfFebruary); }, [&] { return pellidor(kFirstOfFebruary); }});
    EXPECT_EQ(results[0].exit_code, 0) << results[0].output;
    EXPECT_EQ(results[1].exit_code, 0) << results[1].output;
    EXPECT_TRUE(results[1].output.find("Log Rollover required") != std::string::npos ||
                results[1].output.find("Only Today's data in log") != std::string::npos)
        << results[1].output;
    EXPECT_EQ(totals_records(), 1u) << get("FIDONET.TOT");
    std::string archived_log;
    archive_names(archived_log);
    EXPECT_TRUE(archived_log == old_log) << "archived log of " << archived_log.size() << " bytes";
    EXPECT_TRUE(get("HALDO.LOG") == fresh_log) << "log of " << get("HALDO.LOG").size() << " bytes";
    EXPECT_FALSE(has("MAIL.$$$"));
    EXPECT_FALSE(has("LOG.$$$"));
  }
}

}  // namespace
