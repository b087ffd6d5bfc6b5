/*
 * Overrides two fields of plain_text_host from descriptor 1 and the environment.
 */
#include "platform/output_host.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/environment.h"

TerminalInfo probe_output() {
  TerminalInfo info = plain_text_host();
  info.is_terminal = ::isatty(1) != 0 && environment_variable("TERM") != "dumb";
  // Even an empty NO_COLOR turns colour off.
  info.colour = info.is_terminal && std::getenv("NO_COLOR") == nullptr;
  return info;
}
