#include "platform/standard_error.h"

#include <unistd.h>

#include <string>

#include "platform/write_all.h"

void write_standard_error_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  (void)write_all(STDERR_FILENO, text);  // nowhere is left to say that this failed
}
