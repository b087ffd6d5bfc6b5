#include "platform/standard_error.h"

#include <unistd.h>

#include <string>

#include "platform/write_all.h"

void write_standard_error_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_all(STDERR_FILENO, text);
}
