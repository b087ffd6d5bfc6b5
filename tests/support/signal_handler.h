// A signal handler set for the length of a test and then put back, for the
// tests of how a wait meets a break and a signal that is no break.
#pragma once

#include <signal.h>

// Sets `handler` for `signal` as the user break's handlers are set: no
// signal blocked while it runs and no SA_RESTART, so a call that waits
// returns EINTR. The handler before is back when it goes.
struct ScopedSignalHandler {
  ScopedSignalHandler(int signal, void (*handler)(int));
  ~ScopedSignalHandler();
  ScopedSignalHandler(const ScopedSignalHandler&) = delete;
  ScopedSignalHandler& operator=(const ScopedSignalHandler&) = delete;

  int signal;
  struct sigaction saved {};
};

// A handler that does nothing: with it, SIGUSR1 interrupts a wait without
// being a break.
void on_other_signal(int);
