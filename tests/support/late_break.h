// A user break that comes in the middle of some work, for the tests of how
// soon work stops when the sysop breaks.
#pragma once

#include <chrono>
#include <thread>

#include "platform/break_flag.h"

// Runs `work` while another thread requests a user break after `delay`, and
// returns how long `work` went on after the request.
template <typename Work>
std::chrono::steady_clock::duration run_with_late_break(std::chrono::milliseconds delay,
                                                        Work work) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point requested;
  std::thread breaker([&] {
    std::this_thread::sleep_for(delay);
    requested = Clock::now();
    request_user_break();
  });
  work();
  const Clock::time_point ended = Clock::now();
  breaker.join();
  return ended - requested;
}
