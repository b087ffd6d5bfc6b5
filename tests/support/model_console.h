// A console that only has the screen model, on a colour display, after
// detect_display: what the screen code of a test writes to.
#pragma once

#include "common/console.h"

inline Console colour_model_console(int rows = 25, int start_row = 1) {
  TerminalInfo host;
  host.is_terminal = true;
  host.colour = true;
  Console console;
  open_model_console(console, rows, start_row, host);
  detect_display(console);
  return console;
}
