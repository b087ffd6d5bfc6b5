/*
 * Keeps the signal's previous action from construction until destruction reinstalls it, so nested
 * objects must end in reverse order.
 */
#include "support/signal_handler.h"

ScopedSignalHandler::ScopedSignalHandler(int signal, void (*handler)(int)) : signal(signal) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, &saved);
}

ScopedSignalHandler::~ScopedSignalHandler() {
  ::sigaction(signal, &saved, nullptr);
}

void on_other_signal(int) {}
