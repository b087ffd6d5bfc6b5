// The clean-up program's usage screen: its syntax, where the log and the
// error file are, and the centred banner below. Shown when no log is named
// or the one named does not open, and for --help.
#pragma once

#include <string_view>

#include "common/console.h"

// Clears the screen and draws the usage screen with the banner below it; a
// `log_path` that is not empty is shown as a file not found or invalid.
void draw_cleanup_usage(Console& console, std::string_view log_path);
