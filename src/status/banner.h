// The status program's banner, a 48-column, 5-row box, the "Working" line
// written just above it, which becomes the progress row, the columns of
// that row and the pass label shown on it.
#pragma once

#include <string_view>

#include "common/banner.h"
#include "common/console.h"
#include "common/mail_log.h"

// Columns of the progress row: the scanner's counter and the notices from
// column 28, the pass label from column 35.
constexpr int kProgressColumn = 28;
constexpr int kPassLabelColumn = 35;

// The version the banner shows, and --version.
constexpr std::string_view kStatusVersion = "3-B";

// Its title and credit; drawn with draw_banner, it leaves the colour white.
const Banner& status_banner();

// Draws the status banner at the cursor (common/banner.h).
void draw_status_banner(Console& console);

// "  Working! Please Wait! " in white, then the bar in light green in column
// 25 (under the banner's inner bar), then a line end.
void write_working_line(Console& console);

// The pass label on the progress row: the row cleared from column 28, the
// direction and the bulletin's name from column 35; the colour is then
// yellow for the scanner's counter.
void show_bulletin_progress(Console& console, int progress_row, Direction direction,
                            std::string_view bulletin_name);
