// A mail tosser that appends to the log while a run replaces it: the
// rollover of build/vantole and the trim of build/pellidor, with a writer of
// every kind (support/appending_writer.h): one write a line, two writes a
// line, 4096-byte blocks that cut lines anywhere, each opening the log per
// batch or keeping it open across the rename. Afterwards the log is byte for
// byte what a run without the writer leaves, then the writer's lines, every
// one whole and once. A line may be missing only at the end and only as the
// rule for a writer that keeps the replaced file open allows; a writer that
// stops writing before the run ends loses nothing.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/status_board.h"
#include "support/appending_writer.h"
#include "support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

// `log` begins with `clean`, and the rest is the writer's lines.
void expect_clean_log_and_writer_lines(const std::string& log, const std::string& clean,
                                       const AppendingWriter& writer) {
  const size_t same = static_cast<size_t>(
      std::mismatch(clean.begin(), clean.end(), log.begin(), log.end()).first - clean.begin());
  EXPECT_EQ(same, clean.size()) << "the log differs from a run without the writer at byte " << same
                                << ": \"" << log.substr(same, 120) << "\"";
  const WriterLines lines = check_writer_lines(std::string_view(log).substr(same), writer);
  for (const std::string& problem : lines.problems)
    ADD_FAILURE() << problem;
  EXPECT_GT(lines.present, 20u);
}

// A writer that keeps the log open went on writing to the replaced file.
void expect_replaced_file_written(const WriterKind& kind, const AppendingWriter& writer) {
  if (kind.opening == Opening::kKeptOpen) {
    EXPECT_TRUE(writer.wrote_to_the_replaced_file());
  }
}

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
  for (const WriterKind& kind : kWriterKinds) {
    SCOPED_TRACE(kind.name);
    for (const char* name : {"HALDO.LOG", "VT020194.ZIP", "FIDONET.TOT", "VANTOLE.ERR"})
      fs::remove(board.dir / name);
    put("VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Fido Net", "HALDO.LOG", "BLT1",
                                  "BLT2", "BLT3", "PCB", "BRIGHT"}));
    make_log({"--from", "01-28-94", "--to", "02-01-94", "--until", "09:00", "--runs-per-day", "400",
              "--seed", "3"});
    const std::string old_log = get("HALDO.LOG");
    const size_t february = old_log.find("\r\n02-01-94") + 2;
    AppendingWriter writer(board.dir / "HALDO.LOG", "02-01-94 09:30:00", kind);
    RunOptions options;
    options.while_running = [&writer](pid_t pid) { writer.watch(pid); };
    const ProgramRun result = run({"VANTOLE.CFG"}, "1994-02-01 10:00:00", options);
    writer.stop();
    ASSERT_EQ(result.exit_code, 0) << result.output;

    const std::string fresh = std::string(30, '\xC4') + "[ HALDO LOG FILE ]" +
                              std::string(31, '\xC4') + "\r\n\r\n" + std::string(79, '\xC4') +
                              "\r\n" + old_log.substr(february);
    expect_clean_log_and_writer_lines(get("HALDO.LOG"), fresh, writer);
    expect_replaced_file_written(kind, writer);
    const std::vector<ZipEntry> archived = zip_entries(board.dir / "VT020194.ZIP");
    ASSERT_FALSE(archived.empty());
    EXPECT_EQ(archived[0].bytes.substr(0, old_log.size()), old_log);
  }
}

// The trim reads the old days, writes the new log and replaces the old one:
// lines of today appended meanwhile are in the new log, after the lines a
// trim without the writer leaves.
TEST_F(AppendingWriterRun, NoLineIsLostOrDoubledByATrim) {
  make_log({"--from", "12-01-26", "--to", "12-18-26", "--until", "12:00", "--runs-per-day", "1000",
            "--seed", "4"});
  const std::string old_log = get("HALDO.LOG");
  RunOptions options;
  options.faketime = "2026-12-18 13:00:00";
  ASSERT_EQ(run_program(PELLIDOR_BINARY, {"HALDO.LOG"}, board.dir, options).exit_code, 0);
  const std::string trimmed = get("HALDO.LOG");
  ASSERT_NE(trimmed.find("End Of New Export Data"), std::string::npos);
  for (const WriterKind& kind : kWriterKinds) {
    SCOPED_TRACE(kind.name);
    put("HALDO.LOG", old_log);
    AppendingWriter writer(board.dir / "HALDO.LOG", "12-18-26 12:30:00", kind);
    options.while_running = [&writer](pid_t pid) { writer.watch(pid); };
    const ProgramRun result = run_program(PELLIDOR_BINARY, {"HALDO.LOG"}, board.dir, options);
    writer.stop();
    ASSERT_EQ(result.exit_code, 0) << result.output;
    expect_clean_log_and_writer_lines(get("HALDO.LOG"), trimmed, writer);
    expect_replaced_file_written(kind, writer);
  }
}

}  // namespace
