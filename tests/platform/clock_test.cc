#include "platform/clock.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/failure.h"
#include "platform/user_break.h"
#include "support/signal_handler.h"

namespace {

// A pause ends early only for a break, which ends the run: another signal
// that interrupts it leaves the rest of the pause to wait.
TEST(Pause, OnlyABreakEndsItEarly) {
  install_user_break_handler();
  const ScopedSignalHandler other(SIGUSR1, on_other_signal);
  const pthread_t pausing = ::pthread_self();
  for (int signal : {SIGUSR1, SIGTERM}) {
    SCOPED_TRACE(signal);
    clear_user_break();
    std::thread sender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::pthread_kill(pausing, signal);
    });
    const auto start = std::chrono::steady_clock::now();
    const int code = run_to_end([] { pause_for_ms(600); });
    const auto paused = std::chrono::steady_clock::now() - start;
    sender.join();
    if (signal == SIGTERM) {
      EXPECT_EQ(code, kUserBreak);
      EXPECT_LT(paused, std::chrono::milliseconds(500));
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_GE(paused, std::chrono::milliseconds(600));
    }
  }
  clear_user_break();
}

}  // namespace
