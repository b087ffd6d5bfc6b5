// The order of the file calls that keep a board's data safe, read from the
// log of the preloaded fault library (support/call_log.h): the lock of the
// log's directory before any file of the board is opened, the temporary
// logs created exclusively, and the archive, its directory and the month's
// totals on the disk before the fresh log is renamed over the old one.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/call_log.h"

namespace fs = std::filesystem;

namespace {

const char* kFirstOfFebruary = "1994-02-01 10:00:00";
const char* kTrimDay = "2026-12-18 13:00:00";

class CallOrder : public StatusRun {
 protected:
  void SetUp() override {
    StatusRun::SetUp();
    dir = fs::canonical(board.dir);
    log_dir = dir / "MAIL";
    fs::create_directories(log_dir);
  }

  // A board whose log MAIL\HALDO.LOG closes January on February 1.
  void rollover_board() {
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Fido Net", "MAIL\\HALDO.LOG",
                                  "BLT1", "BLT2", "BLT3", "PCB", "BRIGHT"}));
    for (const char* bulletin : {"BLT1", "BLT2", "BLT3"})
      put(bulletin, read_bytes(fixture_path(std::string("e2e/PCB/") + bulletin)));
    put("MAIL/HALDO.LOG",
        dos_lines(
            {"01-31-94 22:00:00 Tossing mail", "01-31-94 22:00:01 Area GENERAL ... 3 messages",
             "02-01-94 00:01:00 Tossing mail", "02-01-94 00:01:01 Area GENERAL ... 4 messages"}));
  }

  // A log MAIL\HALDO.LOG with an old day, trimmed on 12-18-26.
  void trim_board() {
    put("MAIL/HALDO.LOG",
        dos_lines({"12-17-26 08:00:00 Tossing mail", "12-17-26 08:00:01 Area OLD ... 5 messages",
                   "12-18-26 08:00:00 Tossing mail",
                   "12-18-26 08:00:01 Area TODAY ... 2 messages"}));
  }

  // The calls of a run of vantole (or pellidor) on the board.
  std::vector<LoggedCall> logged_run(bool cleanup, const char* when) {
    const fs::path file = dir / "calls.log";
    fs::remove(file);
    RunOptions options;
    options.faketime = when;
    options.fail_calls = {call_log_setting(file)};
    const ProgramRun result = cleanup
                                  ? run_program(PELLIDOR_BINARY, {"MAIL\\HALDO.LOG"}, dir, options)
                                  : run_vantole(board, {"VANTOLE.CFG"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    std::vector<LoggedCall> calls = read_call_log(file);
    fs::remove(file);
    return calls;
  }

  fs::path dir;      // the board's directory, as the host names it
  fs::path log_dir;  // the log's
};

// The calls named by `path` (and `call`, when not empty).
std::function<bool(const LoggedCall&)> on(const fs::path& path, const std::string& call = "") {
  return [path = path.string(), call](const LoggedCall& logged) {
    return logged.path == path && (call.empty() || logged.call == call);
  };
}

// A rename of `from` onto `to`.
std::function<bool(const LoggedCall&)> renamed(const fs::path& from, const fs::path& to) {
  return [from = from.string(), to = to.string()](const LoggedCall& logged) {
    return logged.call == "rename" && logged.path == from && logged.detail == to;
  };
}

// Between the calls `from` and `until` of `calls`: an fsync of `file`, then
// one of `directory`, the entry of the file made durable with its bytes.
void expect_synced_with_directory(const std::vector<LoggedCall>& calls, const fs::path& file,
                                  const fs::path& directory, long from, long until) {
  const long synced = find_call(calls, on(file, "fsync"), from, until);
  EXPECT_GE(synced, 0) << call_log_text(calls);
  EXPECT_GE(find_call(calls, on(directory, "fsync"), synced, until), 0) << call_log_text(calls);
}

// The rollover puts the day's archive on the disk before the fresh log
// takes the old one's place: after the archiver's last rename of the
// archive, the archive is synced and then its directory, so that a power
// cut after the fresh log's rename cannot lose the archive that now holds
// the old month's only copy.
TEST_F(CallOrder, TheArchiveAndItsDirectoryAreSyncedBeforeTheFreshLogIsRenamed) {
  rollover_board();
  const std::vector<LoggedCall> calls = logged_run(false, kFirstOfFebruary);
  const fs::path archive = log_dir / "VT020194.ZIP";
  const long fresh = find_call(calls, renamed(log_dir / "MAIL.$$$", log_dir / "HALDO.LOG"));
  ASSERT_GE(fresh, 0) << call_log_text(calls);
  const long archived = find_last_call(
      calls, [&](const LoggedCall& c) { return c.call == "rename" && c.detail == archive; }, 0,
      fresh);
  ASSERT_GE(archived, 0) << call_log_text(calls);
  expect_synced_with_directory(calls, archive, log_dir, archived, fresh);
}

// The month's totals record is on the disk, with the directory entry of a
// totals file made new, before the fresh log takes the old one's place:
// otherwise a power cut could leave the new log without the record of the
// month it no longer holds.
TEST_F(CallOrder, TheTotalsFileIsSyncedBeforeTheLogIsReplaced) {
  rollover_board();
  const std::vector<LoggedCall> calls = logged_run(false, kFirstOfFebruary);
  const fs::path totals = dir / "FIDONET.TOT";
  const long fresh = find_call(calls, renamed(log_dir / "MAIL.$$$", log_dir / "HALDO.LOG"));
  ASSERT_GE(fresh, 0) << call_log_text(calls);
  const long written = find_last_call(
      calls, [&](const LoggedCall& c) { return on(totals, "open")(c) && has_flag(c, "write"); }, 0,
      fresh);
  ASSERT_GE(written, 0) << call_log_text(calls);
  expect_synced_with_directory(calls, totals, dir, written, fresh);
}

// The fresh log of a rollover (MAIL.$$$) and the trimmed log (LOG.$$$) are
// created exclusively: a file or a link planted under the name is removed
// first and never written through.
TEST_F(CallOrder, TheTemporaryLogsAreCreatedExclusively) {
  const struct {
    const char* what;
    bool cleanup;
    const char* name;
  } cases[] = {
      {"the fresh log of a rollover", false, "MAIL.$$$"},
      {"the trimmed log", true, "LOG.$$$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cleanup)
      trim_board();
    else
      rollover_board();
    const std::vector<LoggedCall> calls =
        logged_run(c.cleanup, c.cleanup ? kTrimDay : kFirstOfFebruary);
    const fs::path temp = log_dir / c.name;
    long created = 0;
    for (const LoggedCall& call : calls) {
      if (on(temp, "open")(call) && has_flag(call, "create")) {
        ++created;
        EXPECT_TRUE(has_flag(call, "excl") && has_flag(call, "nofollow")) << call.detail;
      }
    }
    EXPECT_EQ(created, 1) << call_log_text(calls);
    EXPECT_GE(find_call(calls, renamed(temp, log_dir / "HALDO.LOG")), 0) << call_log_text(calls);
  }
}

// Both programs lock the log's own directory (here MAIL below the current
// directory) before they open any file of the board: before the lock the
// status program has read only its configuration and opened its error
// file, both beside it, and the clean-up program nothing at all.
TEST_F(CallOrder, TheLogsDirectoryIsLockedBeforeAnyFileOfTheBoardIsOpened) {
  const struct {
    const char* what;
    bool cleanup;
    std::vector<std::string> opened_before;
  } cases[] = {
      {"vantole", false, {"VANTOLE.CFG", "VANTOLE.ERR"}},
      {"pellidor", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cleanup)
      trim_board();
    else
      rollover_board();
    const std::vector<LoggedCall> calls =
        logged_run(c.cleanup, c.cleanup ? kTrimDay : kFirstOfFebruary);
    const long locked =
        find_call(calls, [](const LoggedCall& call) { return call.call == "flock"; });
    ASSERT_GE(locked, 0) << call_log_text(calls);
    EXPECT_EQ(calls[static_cast<size_t>(locked)].path, log_dir.string()) << call_log_text(calls);
    EXPECT_EQ(calls[static_cast<size_t>(locked)].detail.substr(0, 2), "ex");
    // The files opened before the lock, each named once: none in the log's
    // directory, none of the bulletins.
    std::vector<std::string> opened;
    for (long k = 0; k < locked; ++k) {
      const LoggedCall& call = calls[static_cast<size_t>(k)];
      if (call.call != "open" || has_flag(call, "directory"))
        continue;
      EXPECT_EQ(fs::path(call.path).parent_path(), dir) << call.path;
      const std::string name = fs::path(call.path).filename().string();
      if (std::find(opened.begin(), opened.end(), name) == opened.end())
        opened.push_back(name);
    }
    EXPECT_EQ(opened, c.opened_before) << call_log_text(calls);
  }
}

}  // namespace
