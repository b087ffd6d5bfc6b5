#include "support/appending_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace {

using namespace std::chrono_literals;

// Lines a writer that keeps the log open writes to the replaced file.
constexpr size_t kLinesAfterReplacement = 200;
// A stdio stream's buffer.
constexpr size_t kBlockSize = 4096;
// The pauses: after each line (and between the halves of one), and between
// batches of more than one line.
constexpr auto kLinePause = 200us;
constexpr auto kBatchPause = 1ms;
// The programs' quiet time before their last look at a replaced file.
constexpr auto kQuietTime = 200ms;

const std::string_view kMark = " writer line ";

}  // namespace

std::string writer_line(const std::string& prefix, size_t n) {
  // Lines of some 80 bytes, of lengths that vary, so that blocks cut them
  // at every place.
  return prefix + std::string(kMark) + std::to_string(n) + " from the tosser's batch" +
         std::string(n % 13, '.') + "\r\n";
}

AppendingWriter::AppendingWriter(std::filesystem::path log, std::string prefix,
                                 const WriterKind& kind)
    : log_(std::move(log)), prefix_(std::move(prefix)), kind_(kind) {
  thread_ = std::thread([this] { run(); });
  while (written() < 20)
    std::this_thread::sleep_for(1ms);
}

void AppendingWriter::watch(pid_t pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0)
    note_end();
  program_ = fd;
}

void AppendingWriter::stop() {
  note_end();
  stopping_ = true;
  if (thread_.joinable())
    thread_.join();
  if (program_ >= 0)
    ::close(program_);
  program_ = -1;
}

void AppendingWriter::note_end() {
  const auto now = Clock::now().time_since_epoch().count();
  auto unset = Clock::time_point::max().time_since_epoch().count();
  ended_.compare_exchange_strong(unset, now);
}

bool AppendingWriter::program_ended() {
  if (ended_ != Clock::time_point::max().time_since_epoch().count())
    return true;
  pollfd p{program_.load(), POLLIN, 0};
  if (p.fd < 0 || ::poll(&p, 1, 0) != 1)
    return false;
  note_end();
  return true;
}

// True once the log's name stands for another file than the one open.
bool AppendingWriter::log_replaced(int fd) const {
  struct stat named {};
  struct stat open {};
  return ::stat(log_.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_ino != open.st_ino;
}

// Writes the first `bytes` held and notes the lines they end.
bool AppendingWriter::write_out(int fd, size_t bytes) {
  Write write;
  write.first_line = buffer_at_line_start_ ? static_cast<long>(buffer_line_) : -1;
  write.began = Clock::now();
  const ssize_t put = ::write(fd, buffer_.data(), bytes);
  write.returned = Clock::now();
  if (put != static_cast<ssize_t>(bytes))
    return false;
  write.ends_a_line = buffer_[bytes - 1] == '\n';
  writes_.push_back(write);
  const auto ended = std::upper_bound(line_ends_.begin(), line_ends_.end(), bytes);
  const size_t lines = static_cast<size_t>(ended - line_ends_.begin());
  line_ends_.erase(line_ends_.begin(), ended);
  for (size_t& end : line_ends_)
    end -= bytes;
  buffer_.erase(0, bytes);
  buffer_line_ += lines;
  buffer_at_line_start_ = write.ends_a_line;
  count_ += lines;
  return true;
}

// Puts line `n` out in the writer's style.
bool AppendingWriter::put_line(int fd, size_t n) {
  const std::string line = writer_line(prefix_, n);
  buffer_ += line;
  line_ends_.push_back(buffer_.size());
  switch (kind_.style) {
    case WriteStyle::kOneWriteALine:
      return flush(fd);
    case WriteStyle::kTwoWritesALine:
      if (!write_out(fd, line.size() / 2))
        return false;
      std::this_thread::sleep_for(kLinePause);
      return flush(fd);
    case WriteStyle::kStdioBlocks:
      while (buffer_.size() >= kBlockSize) {
        if (!write_out(fd, kBlockSize))
          return false;
      }
      return true;
  }
  return false;
}

void AppendingWriter::run() {
  const bool kept_open = kind_.opening == Opening::kKeptOpen;
  int fd = kept_open ? ::open(log_.c_str(), O_WRONLY | O_APPEND) : -1;
  bool replaced = false;
  size_t after_replacement = 0;
  size_t n = 0;
  bool failed = kept_open && fd < 0;
  while (!failed && !stopping_ && !program_ended()) {
    if (kept_open) {
      replaced = replaced || log_replaced(fd);
      if (replaced && after_replacement >= kLinesAfterReplacement) {
        // Done with its lines, it keeps the replaced file open.
        failed = !flush(fd);
        wrote_to_replaced_ = !failed;
        std::this_thread::sleep_for(kBatchPause);
        continue;
      }
      failed = !put_line(fd, n++);
      after_replacement += replaced ? 1 : 0;
      std::this_thread::sleep_for(kLinePause);
      continue;
    }
    fd = ::open(log_.c_str(), O_WRONLY | O_APPEND);
    failed = fd < 0;
    for (int k = 0; !failed && k < kind_.lines_per_batch && !stopping_ && !program_ended(); ++k) {
      failed = !put_line(fd, n++);
      std::this_thread::sleep_for(kLinePause);
    }
    if (fd >= 0) {
      failed = !flush(fd) || failed;
      ::close(fd);
    }
    fd = -1;
    if (kind_.lines_per_batch > 1)
      std::this_thread::sleep_for(kBatchPause);
  }
  if (fd >= 0) {
    flush(fd);
    ::close(fd);
  }
}

namespace {

// The number of the whole writer line `line` (its CR LF included), or -1.
long writer_line_number(std::string_view line, const std::string& prefix) {
  if (line.substr(0, prefix.size()) != prefix || line.substr(prefix.size(), kMark.size()) != kMark)
    return -1;
  const size_t digits = prefix.size() + kMark.size();
  size_t end = digits;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9')
    ++end;
  if (end == digits || end - digits > 9)
    return -1;
  const size_t n = std::stoul(std::string(line.substr(digits, end - digits)));
  return line == writer_line(prefix, n) ? static_cast<long>(n) : -1;
}

// Whether the programs' rule lets line `n` and every later one be missing:
// the writer began it, in a write of its own, after 200 ms without writing
// at the end of a line (the run may have taken its last look at the old
// file then) or after the program had ended.
bool may_be_missing(const AppendingWriter& writer, size_t n) {
  const std::vector<AppendingWriter::Write>& writes = writer.writes();
  for (size_t w = 0; w < writes.size(); ++w) {
    if (writes[w].first_line != static_cast<long>(n))
      continue;
    if (writes[w].began >= writer.program_end())
      return true;
    return w > 0 && writes[w - 1].ends_a_line &&
           writes[w].returned - writes[w - 1].began >= kQuietTime;
  }
  return false;
}

}  // namespace

WriterLines check_writer_lines(std::string_view tail, const AppendingWriter& writer) {
  WriterLines result;
  std::map<size_t, int> seen;
  for (size_t at = 0; at < tail.size();) {
    const size_t end = tail.find("\r\n", at);
    const size_t stop = end == std::string_view::npos ? tail.size() : end + 2;
    const std::string_view line = tail.substr(at, stop - at);
    if (const long n = writer_line_number(line, writer.prefix()); n >= 0) {
      ++seen[static_cast<size_t>(n)];
    } else {
      ++result.damaged;
      if (result.damaged <= 3)
        result.problems.push_back("a damaged line: \"" + std::string(line.substr(0, 120)) + "\"");
    }
    at = stop;
  }
  while (seen.count(result.present) == 1)
    ++result.present;
  bool gap_told = false;
  for (const auto& [n, times] : seen) {
    if (times > 1 && result.doubled == 0)
      result.problems.push_back("writer line " + std::to_string(n) + " stands " +
                                std::to_string(times) + " times");
    result.doubled += times - 1;
    if (n > result.present && !gap_told) {
      result.problems.push_back("writer line " + std::to_string(n) + " stands after lost line " +
                                std::to_string(result.present));
      gap_told = true;
    }
  }
  const size_t written = writer.written();
  size_t missing = 0;
  for (size_t n = 0; n < written; ++n)
    missing += seen.count(n) == 0 ? 1 : 0;
  if (missing > 0 && (gap_told || !may_be_missing(writer, result.present))) {
    result.lost = static_cast<long>(missing);
    result.problems.push_back(std::to_string(missing) + " of " + std::to_string(written) +
                              " writer lines are lost, from line " +
                              std::to_string(result.present) + " on");
  }
  if (!seen.empty() && seen.rbegin()->first >= written)
    result.problems.push_back("a writer line stands that was never written whole");
  return result;
}
