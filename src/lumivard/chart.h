// The months of a monthly totals file as a bar chart of their export and
// import totals: an SVG image for the web page, and rows of block
// characters for the terminal. Export is magenta and import cyan, the
// colours the totals file gives the two words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumivard/cell_grid.h"
#include "lumivard/totals_reader.h"

// The scale of the value axis: the step between ticks (1, 2 or 5 times a
// power of ten) and the top, the first multiple of the step at or above
// the largest total, so that about four ticks label the axis.
struct ChartScale {
  int64_t step = 1;
  int64_t top = 1;
};
ChartScale chart_scale(int64_t largest);

// Appends the chart as inline SVG images, one for a wide page and one for
// a narrow one (the page's CSS shows one of them), each scaled to the
// page's width by its viewBox: a title and a legend, then per month its
// name ("Dec 2026") and two horizontal bars, export then import, each
// with its count written after it and its figures in a <title>, which a
// browser shows on hover. The longest bar stands for the scale's top.
void append_svg_chart(std::string& out, const std::vector<MonthTotals>& months);

// The widest bar of the terminal chart, in cells.
inline constexpr int kBarCells = 50;

// Draws the chart into the grid as horizontal bars, two rows per month:
//   12-26 Export ███████▌ 27
//         Import ██████████████████████████████████████████████████ 4,030
// The longest total fills kBarCells cells; a half cell shows as "▌". A
// total that is not known shows as "-" with no bar.
void draw_terminal_chart(CellGrid& grid, const std::vector<MonthTotals>& months);
