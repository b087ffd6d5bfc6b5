// A mail tosser that appends to the log while a run replaces it, for the
// end-to-end tests and the sweeps: a writer thread appending numbered lines
// one at a time, opening the log for each line or keeping it open.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Appends "<prefix> writer line N" lines to a log until stopped, one write
// a line, noting when each write returned. Once it is told which program
// runs, it also stops when that program has ended, so every line it wrote
// was written while the program ran.
class AppendingWriter {
 public:
  AppendingWriter(std::filesystem::path log, std::string prefix, bool keep_open)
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
  std::chrono::steady_clock::time_point written_at(size_t n) const { return times_[n]; }
  std::chrono::steady_clock::time_point program_end() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(ended_.load()));
  }

 private:
  void note_end() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    auto unset = std::chrono::steady_clock::time_point::max().time_since_epoch().count();
    ended_.compare_exchange_strong(unset, now);
  }

  bool program_ended() {
    if (ended_ != std::chrono::steady_clock::time_point::max().time_since_epoch().count())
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
      times_.push_back(std::chrono::steady_clock::now());
      ++count_;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (fd >= 0)
      ::close(fd);
  }

  std::filesystem::path log_;
  std::string prefix_;
  bool keep_open_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> program_{-1};
  std::atomic<size_t> count_{0};
  std::vector<std::chrono::steady_clock::time_point> times_;
  // When the program was seen to end, in ticks of the steady clock; max while not.
  std::atomic<std::chrono::steady_clock::rep> ended_{
      std::chrono::steady_clock::time_point::max().time_since_epoch().count()};
  std::thread thread_;
};

// How often each writer line stands in `log`, by number.
std::map<size_t, int> writer_lines(const std::string& log);
