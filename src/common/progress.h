// The line counter that both programs show on the progress row while they
// read a log: the number of lines read, as a plain decimal number at a fixed
// column. Writing it on every line would cost a screen write per line; it
// is drawn when a frame is due, and otherwise waits in the console until
// anything else reaches the screen (defer_number), so every screen shows
// what it would show had each value been written.
#pragma once

#include <cstdint>

#include "common/console.h"

void show_line_count(Console& console, int col, int row, int32_t count);
