// A mail tosser that appends to the log while a run replaces it, for the
// end-to-end tests and the sweeps: a writer thread appending numbered lines
// in one of the ways tossers write them (WriterKind), and the check of what
// a log holds of them afterwards.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// How a writer puts a line into the log.
enum class WriteStyle {
  kOneWriteALine,   // the whole line in one write(2)
  kTwoWritesALine,  // its first half, a pause, then the rest
  kStdioBlocks,     // lines gathered into 4096-byte blocks, one write(2)
                    // each, as a stdio stream does: a block ends anywhere,
                    // mostly inside a line; the rest goes at the batch's end
};

// When a writer opens the log.
enum class Opening {
  kPerBatch,  // for each batch of lines, closed after it, as a tosser run
              // from a batch file does
  kKeptOpen,  // once, kept open across the rename: it goes on writing to
              // the replaced file for 200 lines, then writes no more but
              // keeps the file open past the end of the run
};

struct WriterKind {
  const char* name;
  WriteStyle style;
  Opening opening;
  int lines_per_batch;  // lines per open, for kPerBatch
};

// Every style, each opening the log per batch and keeping it open.
inline constexpr WriterKind kWriterKinds[] = {
    {"one write a line, opening the log for each line", WriteStyle::kOneWriteALine,
     Opening::kPerBatch, 1},
    {"one write a line, keeping the log open", WriteStyle::kOneWriteALine, Opening::kKeptOpen, 0},
    {"two writes a line, opening the log per batch", WriteStyle::kTwoWritesALine,
     Opening::kPerBatch, 10},
    {"two writes a line, keeping the log open", WriteStyle::kTwoWritesALine, Opening::kKeptOpen, 0},
    {"4096-byte blocks, opening the log per batch", WriteStyle::kStdioBlocks, Opening::kPerBatch,
     100},
    {"4096-byte blocks, keeping the log open", WriteStyle::kStdioBlocks, Opening::kKeptOpen, 0},
};

// Line `n` of a writer whose lines begin with `prefix`, its CR LF included.
std::string writer_line(const std::string& prefix, size_t n);

// Appends "<prefix> writer line N ..." lines to a log until stopped, in the
// way `kind` says, noting every write. Once it is told which program runs,
// it also stops when that program has ended, so every line it wrote was
// written while the program ran. Stopping, it finishes the line it is
// writing and writes what it holds, as a tosser that ends does.
class AppendingWriter {
 public:
  using Clock = std::chrono::steady_clock;

  // One write(2): when it began and when it returned, the line whose first
  // byte is its first byte (-1 when it begins inside a line), and whether
  // its last byte ends a line.
  struct Write {
    Clock::time_point began;
    Clock::time_point returned;
    long first_line = -1;
    bool ends_a_line = false;
  };

  AppendingWriter(std::filesystem::path log, std::string prefix, const WriterKind& kind);
  ~AppendingWriter() { stop(); }
  AppendingWriter(const AppendingWriter&) = delete;
  AppendingWriter& operator=(const AppendingWriter&) = delete;

  // The program whose end stops the writer (a pidfd turns readable then).
  // A program that has ended and been reaped before it could be watched
  // (a loaded machine) ended at the latest now.
  void watch(pid_t pid);
  // Stops the writer once the program has ended; the end is at the latest
  // now, when the writer had not seen it yet.
  void stop();

  const std::string& prefix() const { return prefix_; }
  // A writer that keeps the log open: it saw the log replaced, and wrote
  // its lines after that to the replaced file.
  bool wrote_to_the_replaced_file() const { return wrote_to_replaced_; }
  // Lines whose every byte has been written, from line 0 on.
  size_t written() const { return count_; }
  // After stop(): every write, in order, and when the writer saw the
  // program end.
  const std::vector<Write>& writes() const { return writes_; }
  Clock::time_point program_end() const {
    return Clock::time_point(Clock::duration(ended_.load()));
  }

 private:
  void note_end();
  bool program_ended();
  void run();
  bool log_replaced(int fd) const;
  bool put_line(int fd, size_t n);
  bool write_out(int fd, size_t bytes);
  bool flush(int fd) { return buffer_.empty() || write_out(fd, buffer_.size()); }

  std::filesystem::path log_;
  std::string prefix_;
  WriterKind kind_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> program_{-1};
  std::atomic<size_t> count_{0};
  std::atomic<bool> wrote_to_replaced_{false};
  std::vector<Write> writes_;
  // The bytes a stdio-like writer holds: whole lines, of which the first
  // may have been written in part already.
  std::string buffer_;
  std::vector<size_t> line_ends_;  // where each held line ends in buffer_
  size_t buffer_line_ = 0;         // the number of the first line held
  bool buffer_at_line_start_ = true;
  // When the program was seen to end, in ticks of the steady clock; max while not.
  std::atomic<Clock::rep> ended_{Clock::time_point::max().time_since_epoch().count()};
  std::thread thread_;
};

// What a log holds of a writer's lines.
struct WriterLines {
  size_t present = 0;  // lines 0 to present - 1 stand whole, each once
  long lost = 0;       // lines written that are missing, as no rule allows
  long doubled = 0;    // extra copies of lines
  long damaged = 0;    // lines that are not a whole writer line
  std::vector<std::string> problems;
};

// Checks `tail`, the part of a log after what the program itself wrote in
// it, where only whole lines of the writer may stand, each once. Lines may
// be missing only at the end, and only as the programs' rule for a writer
// that keeps the replaced file open allows: the lines the writer began
// after the run's last look at the old file, which comes when that file has
// not grown for 200 ms at the end of a line, or after the program's end.
WriterLines check_writer_lines(std::string_view tail, const AppendingWriter& writer);
