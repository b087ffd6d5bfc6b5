// User break. The handler only sets a flag; the programs test it with
// check_user_break at line and screen-write boundaries. Without SA_RESTART a
// break also ends a call that waits, with EINTR (user_break.h says what the
// host layer then does). SIGPIPE is ignored, so a closed pipe is a write
// error (EPIPE) like any other.
#include "platform/user_break.h"

#include <signal.h>

#include "platform/failure.h"

namespace {

volatile sig_atomic_t break_pending = 0;
bool checking = true;

void on_break_signal(int) {
  break_pending = 1;
}

}  // namespace

void install_user_break_handler() {
  struct sigaction action {};
  action.sa_handler = on_break_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a break interrupts a call that waits
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  // A break that the starting process had blocked (and one already waiting)
  // reaches the handler now.
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGINT);
  sigaddset(&breaks, SIGTERM);
  ::sigprocmask(SIG_UNBLOCK, &breaks, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

void check_user_break() {
  if (__builtin_expect(break_pending != 0, 0) && checking)
    end_process(kUserBreak);
}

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
