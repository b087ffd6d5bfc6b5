#include "platform/break_flag.h"

#include <signal.h>

namespace {

// Written by the signal handler, hence sig_atomic_t.
volatile sig_atomic_t break_pending = 0;
bool checking = true;

}  // namespace

bool user_break_due() {
  return break_pending != 0 && checking;
}

void stop_user_break_checking() {
  checking = false;
}

bool user_break_pending() {
  return break_pending != 0;
}

void clear_user_break() {
  break_pending = 0;
}

void request_user_break() {
  break_pending = 1;
}
