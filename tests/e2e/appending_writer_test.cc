// A mail tosser that appends to the log while a run replaces it: the
// rollover of build/vantole and the trim of build/pellidor. A writer appends
// numbered lines one at a time, either opening the log for each line (as a
// tosser run from a batch file does) or keeping it open; every line it wrote
// is in the log afterwards exactly once (a writer that keeps the old log
// open: every line written before the run ended).
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/status_board.h"
#include "support/appending_writer.h"
#include "support/zip_entries.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Every line the writer wrote is in `log` once. A writer that kept the
// replaced file open may have written after the program's last look at it,
// while the process was going away: only the lines at the end, and only
// those from the last moments of the run, may be missing.
void expect_every_line_once(const std::string& log, const AppendingWriter& writer, bool keep_open) {
  const std::map<size_t, int> seen = writer_lines(log);
  size_t present = 0;
  while (seen.count(present) == 1)
    ++present;
  for (const auto& [n, times] : seen) {
    EXPECT_LT(n, present) << "line " << n << " stands after a lost line " << present;
    EXPECT_EQ(times, 1) << "line " << n;
  }
  if (present == writer.written())
    return;
  ASSERT_TRUE(keep_open) << "line " << present << " of " << writer.written() << " is lost";
  EXPECT_GT(writer.written_at(present), writer.program_end() - std::chrono::milliseconds(200))
      << "line " << present << " of " << writer.written() << " is lost";
  EXPECT_GT(present, 20u);
}

struct WriterCase {
  const char* what;
  bool keep_open;
};
const WriterCase kWriters[] = {{"opening the log for each line", false},
                               {"keeping the log open", true}};

class AppendingWriterRun : public StatusRun {
 protected:
  void make_log(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--output", (board.dir / "HALDO.LOG").string()};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(run_program(build_path("mklog"), args, board.dir).exit_code, 0);
  }
};

// The rollover copies the log's new month into the fresh log, archives the
// old log and then replaces it: lines appended at any moment of that are in
// the fresh log, and the archive holds the old month.
TEST_F(AppendingWriterRun, NoLineIsLostOrDoubledByARollover) {
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"HALDO.LOG", "VT020194.ZIP", "FIDONET.TOT", "VANTOLE.ERR"})
      fs::remove(board.dir / name);
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Fido Net", "HALDO.LOG", "BLT1",
                                  "BLT2", "BLT3", "PCB", "BRIGHT"}));
    make_log({"--from", "01-28-94", "--to", "02-01-94", "--until", "09:00", "--runs-per-day", "400",
              "--seed", "3"});
    const std::string old_log = get("HALDO.LOG");
    const size_t february = old_log.find("\r\n02-01-94") + 2;
    AppendingWriter writer(board.dir / "HALDO.LOG", "02-01-94 09:30:00", c.keep_open);
    RunOptions options;
    options.while_running = [&writer](pid_t pid) { writer.watch(pid); };
    const ProgramRun result = run({"VANTOLE.CFG"}, "1994-02-01 10:00:00", options);
    writer.stop();
    ASSERT_EQ(result.exit_code, 0) << result.output;

    const std::string log = get("HALDO.LOG");
    const std::string fresh = std::string(30, '\xC4') + "[ HALDO LOG FILE ]" +
                              std::string(31, '\xC4') + "\r\n\r\n" + std::string(79, '\xC4') +
                              "\r\n" + old_log.substr(february);
    EXPECT_EQ(log.substr(0, fresh.size()), fresh);
    expect_every_line_once(log, writer, c.keep_open);
    const std::vector<ZipEntry> archived = zip_entries(board.dir / "VT020194.ZIP");
    ASSERT_FALSE(archived.empty());
    EXPECT_EQ(archived[0].bytes.substr(0, old_log.size()), old_log);
  }
}

// The trim reads the old days, writes the new log and replaces the old one:
// lines of today appended meanwhile are in the new log.
TEST_F(AppendingWriterRun, NoLineIsLostOrDoubledByATrim) {
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.what);
    make_log({"--from", "12-01-26", "--to", "12-18-26", "--until", "12:00", "--runs-per-day",
              "1000", "--seed", "4"});
    AppendingWriter writer(board.dir / "HALDO.LOG", "12-18-26 12:30:00", c.keep_open);
    RunOptions options;
    options.faketime = "2026-12-18 13:00:00";
    options.while_running = [&writer](pid_t pid) { writer.watch(pid); };
    const ProgramRun result = run_program(PELLIDOR_BINARY, {"HALDO.LOG"}, board.dir, options);
    writer.stop();
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string log = get("HALDO.LOG");
    EXPECT_NE(log.find("End Of New Export Data"), std::string::npos);
    expect_every_line_once(log, writer, c.keep_open);
  }
}

}  // namespace
