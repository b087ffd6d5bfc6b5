#include "platform/invariant.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void invariant_broken(CodePlace where) {
  // One write, with no allocation: the process may be in any state.
  char text[512];
  const int length = std::snprintf(text, sizeof text, "invariant broken at %s:%u in %s\n",
                                   where.file, where.line, where.function);
  if (length > 0) {
    const size_t size =
        static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
    // Aborting: a message that cannot be written changes nothing.
    if (::write(STDERR_FILENO, text, size) < 0) {
    }
  }
  std::abort();
}
