#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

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
  EXPECT_EQ(write_all(fds[1], bytes), 0);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

TEST(WriteAll, GivesBackTheErrnoOfAFailedWrite) {
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(write_all(full, "line\r\n"), ENOSPC);
  ::close(full);

  // A pipe nobody reads any more: EPIPE, with SIGPIPE ignored as the
  // programs have it.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  ::sigaction(SIGPIPE, &ignore, &saved);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  EXPECT_EQ(write_all(fds[1], "line\r\n"), EPIPE);
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &saved, nullptr);

  EXPECT_EQ(write_all(fds[1], "line\r\n"), EBADF);  // closed above
}

}  // namespace
