// User break. The handler only sets a flag; the programs test it with
// check_user_break at line and screen-write boundaries. Without SA_RESTART a
// break also ends a call that waits, with EINTR (user_break.h says what the
// host layer then does). SIGPIPE is ignored, so a closed pipe is a write
// error (EPIPE) like any other.
#include "platform/user_break.h"

#include <pthread.h>
#include <signal.h>

#include "platform/failure.h"

namespace {

// Async-signal-safe: it only sets the flag.
void on_break_signal(int) {
  request_user_break();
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
  if (__builtin_expect(user_break_due(), 0))
    end_process(kUserBreak);
}

void with_signals_blocked(const std::function<void()>& start) {
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  try {
    start();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}
