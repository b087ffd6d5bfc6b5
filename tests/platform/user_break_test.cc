#include "platform/user_break.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/failure.h"

namespace {

TEST(UserBreak, RequestedBreakEndsWith255AtTheNextCheck) {
  clear_user_break();
  EXPECT_EQ(run_to_end([] { check_user_break(); }), 0);
  request_user_break();
  EXPECT_TRUE(user_break_pending());
  EXPECT_EQ(run_to_end([] { check_user_break(); }), 255);
  clear_user_break();
  EXPECT_EQ(run_to_end([] { check_user_break(); }), 0);
}

TEST(UserBreak, SignalsOnlySetTheFlag) {
  install_user_break_handler();
  for (int sig : {SIGINT, SIGTERM}) {
    clear_user_break();
    ::raise(sig);  // the process lives on
    EXPECT_TRUE(user_break_pending()) << sig;
    EXPECT_EQ(run_to_end([] { check_user_break(); }), 255) << sig;
  }
  clear_user_break();
}

// A break interrupts a call that waits, here a read of an empty pipe: it
// returns at once with EINTR instead of going on waiting (for the byte that
// comes a second later).
TEST(UserBreak, ABreakInterruptsACallThatWaits) {
  install_user_break_handler();
  clear_user_break();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pthread_t waiting = ::pthread_self();
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(waiting, SIGTERM);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(::write(fds[1], "x", 1), 1);
  });
  char byte;
  errno = 0;
  EXPECT_EQ(::read(fds[0], &byte, 1), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_TRUE(user_break_due());
  other.join();
  ::close(fds[0]);
  ::close(fds[1]);
  clear_user_break();
  EXPECT_FALSE(user_break_due());
}

// With the handlers installed a pipe that nobody reads is a write error
// (EPIPE), which the programs end with as 101, not a signal that kills them.
TEST(UserBreak, ClosedPipeIsAWriteErrorNotTheEnd) {
  install_user_break_handler();
  struct sigaction action {};
  ::sigaction(SIGPIPE, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  errno = 0;
  EXPECT_EQ(::write(fds[1], "x", 1), -1);  // the process lives on
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
}

TEST(UserBreakDeathTest, NoEndAfterCheckingStops) {
  // In a child process, as switching checking off lasts for the whole run.
  EXPECT_EXIT(
      {
        request_user_break();
        stop_user_break_checking();
        if (user_break_due())
          std::exit(1);
        std::exit(run_to_end([] { check_user_break(); }));
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
