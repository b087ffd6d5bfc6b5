#include "platform/break_flag.h"

#include <atomic>

namespace {

// Written by the signal handler and read by the threads of a parallel scan
// or archive as well as the main one: lock-free atomics, which a handler
// may write and every thread may read without a data race. Relaxed order
// is enough: a break is only ever seen a little later.
std::atomic<bool> break_pending = false;
std::atomic<bool> checking = true;
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

bool user_break_due() {
  return break_pending.load(std::memory_order_relaxed) && checking.load(std::memory_order_relaxed);
}

void stop_user_break_checking() {
  checking.store(false, std::memory_order_relaxed);
}

bool user_break_pending() {
  return break_pending.load(std::memory_order_relaxed);
}

void clear_user_break() {
  break_pending.store(false, std::memory_order_relaxed);
}

void request_user_break() {
  break_pending.store(true, std::memory_order_relaxed);
}
