// The status program's banner, a 48-column, 5-row box of code page 437 line
// characters, and the "Working" line written just above it.
#pragma once

#include "common/console.h"

// Draws the banner at the cursor (which should be at column 1 of a row). The
// cursor stays at the end of the bottom border, without a line end, and the
// colour is white afterwards.
void draw_banner(Console& console);

// "  Working! Please Wait! " in white, then the bar in light green in column
// 25 (under the banner's inner bar), then a line end.
void write_working_line(Console& console);
