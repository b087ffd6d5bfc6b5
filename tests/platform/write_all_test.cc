#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/user_break.h"
#include "support/signal_handler.h"

namespace {

// A non-blocking pipe that a slow reader drains: the writer meets EAGAIN
// many times and still delivers every byte, in order.
TEST(WriteAll, WaitsForANonBlockingPipeAndWritesEveryByte) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 + i / 4096);
  std::string received;
  std::thread reader([&] {
    char buffer[8192];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<size_t>(got));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_TRUE(write_all(fds[1], bytes).ok());
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

// A pipe that nobody reads for now, full: the next write waits.
struct FullPipe {
  int read_end = -1;
  int write_end = -1;
};

FullPipe full_pipe() {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'x');
  while (::write(fds[1], block.data(), block.size()) > 0) {
  }
  ::fcntl(fds[1], F_SETFL, 0);
  return {fds[0], fds[1]};
}

// Empties the pipe until its write end is closed; returns the bytes read.
size_t drain(int fd) {
  size_t total = 0;
  char buffer[8192];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
    total += static_cast<size_t>(got);
  return total;
}

// A write that waits for a pipe: a break ends the wait (EINTR, at once),
// another signal does not (the bytes go out once the reader reads).
TEST(WriteAll, ABreakEndsAWaitAndAnotherSignalDoesNot) {
  install_user_break_handler();
  const ScopedSignalHandler other(SIGUSR1, on_other_signal);
  const pthread_t writer = ::pthread_self();
  for (int signal : {SIGINT, SIGUSR1}) {
    SCOPED_TRACE(signal);
    clear_user_break();
    FullPipe pipe = full_pipe();
    size_t read_bytes = 0;
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::pthread_kill(writer, signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      read_bytes = drain(pipe.read_end);  // a writer still waiting goes on now
    });
    const auto start = std::chrono::steady_clock::now();
    const Result<void> written = write_all(pipe.write_end, std::string(100000, 'y'));
    const auto waited = std::chrono::steady_clock::now() - start;
    ::close(pipe.write_end);
    reader.join();
    ::close(pipe.read_end);
    if (signal == SIGINT) {
      EXPECT_EQ(written.failure.host_errno, EINTR);
      EXPECT_EQ(written.failure.code, 255);  // the break's
      EXPECT_LT(waited, std::chrono::milliseconds(1000));
    } else {
      EXPECT_TRUE(written.ok());
      EXPECT_GE(read_bytes, 100000u);
    }
  }
  clear_user_break();
}

// The exit handler switches checking off: its writes then wait on through a
// break and deliver every byte. In a child process, as switching checking
// off lasts for the whole run.
TEST(WriteAllDeathTest, WithCheckingOffABreakDoesNotEndAWait) {
  EXPECT_EXIT(
      {
        install_user_break_handler();
        stop_user_break_checking();
        FullPipe pipe = full_pipe();
        const pthread_t writer = ::pthread_self();
        size_t read_bytes = 0;
        std::thread reader([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          ::pthread_kill(writer, SIGINT);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          read_bytes = drain(pipe.read_end);
        });
        const Result<void> written = write_all(pipe.write_end, std::string(100000, 'y'));
        ::close(pipe.write_end);
        reader.join();
        std::exit(written.ok() && read_bytes >= 100000 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(WriteAll, GivesBackTheErrnoOfAFailedWrite) {
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const Result<void> written = write_all(full, "line\r\n");
  EXPECT_EQ(written.failure.host_errno, ENOSPC);
  EXPECT_EQ(written.failure.code, 101);  // a full disk is a failed write
  ::close(full);

  // A pipe nobody reads any more: EPIPE, with SIGPIPE ignored as the
  // programs have it.
  const ScopedSignalHandler ignore(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  EXPECT_EQ(write_all(fds[1], "line\r\n").failure.host_errno, EPIPE);
  ::close(fds[1]);

  EXPECT_EQ(write_all(fds[1], "line\r\n").failure.host_errno, EBADF);  // closed above
}

}  // namespace
