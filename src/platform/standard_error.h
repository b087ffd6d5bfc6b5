// Standard error: where a program says what it could not record anywhere
// else (an error file it could not write), once its screen is done.
#pragma once

#include <string_view>

// Writes `line` and a line end to standard error in one write. A failure is
// ignored: there is nowhere left to report it.
void write_standard_error_line(std::string_view line);
