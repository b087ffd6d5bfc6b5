// The clean-up program's banner, a 52-column, 5-row box, and the Working
// line written just above it.
#pragma once

#include <string_view>

#include "common/banner.h"
#include "common/console.h"

// The banner's indent when it is centred (on the usage screen).
constexpr int kCentredBannerIndent = 14;

// The version the banner shows, and --version.
constexpr std::string_view kCleanupVersion = "3-A";

const Banner& cleanup_banner();

// Draws the banner at the cursor, indented by 14 blanks when `centred`.
void draw_cleanup_banner(Console& console, bool centred);

// "    Working! Please Wait!     " in white, then the bar in light green in
// column 31 (above the banner's inner divider), then a line end.
void write_cleanup_working_line(Console& console);
