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
#include "support/zip_entries.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Appends "<prefix> writer line N" lines to a log until stopped, one write
// a line, noting when each write returned. Once it is told which program
// runs, it also stops when that program has ended, so every line it wrote
// was written while the program ran.
class AppendingWriter {
 public:
  AppendingWriter(fs::path log, std::string prefix, bool keep_open)
      : log_(std::move(log)), prefix_(std::move(prefix)), keep_open_(keep_open) {
    thread_ = std::thread([this] { run(); });
    while (written() < 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~AppendingWriter() { stop(); }

  // The program whose end stops the writer (a pidfd turns readable then).
  // A program that has ended and been reaped before it could be watched
  // (a loaded machine) ended at the latest now.
  void watch(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
      note_end();
    program_ = fd;
  }
  // Stops the writer once the program has ended; the end is at the latest
  // now, when the writer had not seen it yet.
  void stop() {
    note_end();
    stopping_ = true;
    if (thread_.joinable())
      thread_.join();
    if (program_ >= 0)
      ::close(program_);
    program_ = -1;
  }
  size_t written() const { return count_; }
  // When line `n` was written, and when the writer saw the program end.
  Clock::time_point written_at(size_t n) const { return times_[n]; }
  Clock::time_point program_end() const {
    return Clock::time_point(Clock::duration(ended_.load()));
  }

 private:
  void note_end() {
    const auto now = Clock::now().time_since_epoch().count();
    auto unset = Clock::time_point::max().time_since_epoch().count();
    ended_.compare_exchange_strong(unset, now);
  }

  bool program_ended() {
    if (ended_ != Clock::time_point::max().time_since_epoch().count())
      return true;
    pollfd p{program_.load(), POLLIN, 0};
    if (p.fd < 0 || ::poll(&p, 1, 0) != 1)
      return false;
    note_end();
    return true;
  }

  void run() {
    int fd = keep_open_ ? ::open(log_.c_str(), O_WRONLY | O_APPEND) : -1;
    while (!stopping_ && !program_ended()) {
      const std::string line = prefix_ + " writer line " + std::to_string(count_) + "\r\n";
      const int out = keep_open_ ? fd : ::open(log_.c_str(), O_WRONLY | O_APPEND);
      if (out < 0 || ::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        break;
      if (!keep_open_)
        ::close(out);
      times_.push_back(Clock::now());
      ++count_;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (fd >= 0)
      ::close(fd);
  }

  fs::path log_;
  std::string prefix_;
  bool keep_open_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> program_{-1};
  std::atomic<size_t> count_{0};
  std::vector<Clock::time_point> times_;
  // When the program was seen to end, in ticks of Clock; max while not.
  std::atomic<Clock::rep> ended_{Clock::time_point::max().time_since_epoch().count()};
  std::thread thread_;
};

// How often each writer line stands in `log`, by number.
std::map<size_t, int> writer_lines(const std::string& log) {
  std::map<size_t, int> seen;
  const std::string mark = " writer line ";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const size_t end = log.find("\r\n", at);
    ++seen[std::stoul(log.substr(at + mark.size(), end - at - mark.size()))];
  }
  return seen;
}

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
