#include "support/signal_handler.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> caught{0};
void on_caught(int) {
  ++caught;
}

struct sigaction current(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action;
}

// The handler runs while it is set, without SA_RESTART, and the one before
// is back once it goes.
TEST(ScopedSignalHandler, SetsTheHandlerAndPutsTheOneBeforeBack) {
  const ScopedSignalHandler outer(SIGUSR1, on_other_signal);
  {
    const ScopedSignalHandler inner(SIGUSR1, on_caught);
    EXPECT_EQ(current(SIGUSR1).sa_handler, on_caught);
    EXPECT_EQ(current(SIGUSR1).sa_flags & SA_RESTART, 0);
    ::raise(SIGUSR1);
    EXPECT_EQ(caught, 1);
  }
  EXPECT_EQ(current(SIGUSR1).sa_handler, on_other_signal);
  ::raise(SIGUSR1);
  EXPECT_EQ(caught, 1);
}

}  // namespace
