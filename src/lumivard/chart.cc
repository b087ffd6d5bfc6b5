#include "lumivard/chart.h"

#include <algorithm>
#include <string_view>

#include "common/dates.h"
#include "lumivard/html_text.h"

namespace {

constexpr unsigned char kFullBlock = 0xDB;
constexpr unsigned char kLeftHalfBlock = 0xDD;
constexpr unsigned char kMagenta = 0x0D;
constexpr unsigned char kCyan = 0x0B;
constexpr unsigned char kWhite = 0x0F;

// The two forms of the SVG chart: a wide one, and a narrow one for a
// small screen, each drawn in its own units (its viewBox) and scaled to
// the page's width, with its font size chosen so that the text shows at
// 14 pixels or more at the narrowest width each is shown at.
struct ChartLayout {
  std::string_view css_class;
  int width = 0;  // of the viewBox
  int font = 0;   // the text's size, in the viewBox's units (the page's CSS sets it)
};
constexpr ChartLayout kWide = {"chart wide", 680, 18};
constexpr ChartLayout kNarrow = {"chart narrow", 340, 14};

constexpr std::string_view kExportColour = "#ff55ff";
constexpr std::string_view kImportColour = "#55ffff";

int64_t largest_total(const std::vector<MonthTotals>& months) {
  int64_t largest = 0;
  for (const MonthTotals& month : months)
    largest = std::max({largest, month.exports.messages, month.imports.messages});
  return largest;
}

void append_int(std::string& out, int64_t value) {
  out += std::to_string(value);
}

void append_text(std::string& out, int x, int y, std::string_view anchor, std::string_view text) {
  out += "<text x=\"";
  append_int(out, x);
  out += "\" y=\"";
  append_int(out, y);
  out += "\" text-anchor=\"";
  out += anchor;
  out += "\">";
  append_html_text(out, text);
  out += "</text>\n";
}

// What a bar's <title> says: "Export 12-01-26 through 12-22-26: 27
// messages in 7 conferences".
void append_bar_title(std::string& out, std::string_view direction, const PeriodTotals& totals) {
  out += "<title>";
  out += direction;
  out += ' ';
  append_html_text(out, totals.from);
  out += " through ";
  append_html_text(out, totals.through);
  out += ": ";
  out += group_thousands(totals.messages);
  out += totals.messages == 1 ? " message in " : " messages in ";
  out += group_thousands(totals.conferences);
  out += totals.conferences == 1 ? " conference" : " conferences";
  out += "</title>";
}

void append_rect(std::string& out, int x, int y, int width, int height, std::string_view colour) {
  out += "<rect x=\"";
  append_int(out, x);
  out += "\" y=\"";
  append_int(out, y);
  out += "\" width=\"";
  append_int(out, width);
  out += "\" height=\"";
  append_int(out, height);
  out += "\" fill=\"";
  out += colour;
  out += '"';
}

// Where the parts of a chart go, in its units.
struct ChartGeometry {
  int pad = 0;
  int bar_height = 0;
  int pitch = 0;  // from one month's bars to the next's
  int bars_x = 0;
  int plot_width = 0;  // the longest bar
  int top = 0;         // of the first month's bars
  int height = 0;
};

ChartGeometry chart_geometry(const ChartLayout& layout, size_t months, int64_t top) {
  ChartGeometry g;
  const int char_width = layout.font * 3 / 5;  // of the monospace font
  g.pad = layout.font / 2;
  g.bar_height = layout.font + 2;
  g.pitch = 2 * g.bar_height + 2 + g.pad;
  g.bars_x = g.pad + 8 * char_width + g.pad;  // after "Jan 2027"
  const int value_width = static_cast<int>(group_thousands(top).size() + 1) * char_width;
  g.plot_width = layout.width - g.bars_x - value_width - g.pad;
  g.top = 3 * layout.font + 2 * g.pad;
  g.height = g.top + static_cast<int>(months) * g.pitch + g.pad;
  return g;
}

// A bar, its figures in its <title> (shown on hover), its count written
// after it.
void append_bar(std::string& out, const ChartLayout& layout, const ChartGeometry& g, int y,
                int64_t top, std::string_view direction, std::string_view colour,
                const PeriodTotals& totals) {
  const int text_y = y + g.bar_height / 2 + layout.font * 7 / 20;
  if (!totals.known) {
    append_text(out, g.bars_x + 4, text_y, "start", "-");
    return;
  }
  const int length = static_cast<int>(totals.messages * g.plot_width / top);
  append_rect(out, g.bars_x, y, length, g.bar_height, colour);
  out += '>';
  append_bar_title(out, direction, totals);
  out += "</rect>\n";
  append_text(out, g.bars_x + length + 4, text_y, "start", group_thousands(totals.messages));
}

void append_chart(std::string& out, const std::vector<MonthTotals>& months,
                  const ChartLayout& layout) {
  const int64_t top = chart_scale(largest_total(months)).top;
  const ChartGeometry g = chart_geometry(layout, months.size(), top);
  out += "<svg class=\"";
  out += layout.css_class;
  out += "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  append_int(out, layout.width);
  out += ' ';
  append_int(out, g.height);
  out += "\" role=\"img\" aria-label=\"Messages exported and imported per month\">\n";
  append_text(out, g.pad, layout.font + g.pad / 2, "start", "Messages per month");
  const int legend_y = 2 * layout.font + g.pad;
  const int legend_x = g.pad + 20 * layout.font * 3 / 5;
  const int swatch = layout.font * 3 / 4;
  append_rect(out, g.pad, legend_y - swatch, swatch, swatch, kExportColour);
  out += "/>\n";
  append_text(out, g.pad + layout.font, legend_y, "start", "Export");
  append_rect(out, legend_x, legend_y - swatch, swatch, swatch, kImportColour);
  out += "/>\n";
  append_text(out, legend_x + layout.font, legend_y, "start", "Import");
  for (size_t i = 0; i < months.size(); ++i) {
    const MonthTotals& month = months[i];
    const int y = g.top + static_cast<int>(i) * g.pitch;
    append_text(out, g.pad, y + g.bar_height + 1 + layout.font * 7 / 20, "start",
                month_name(month_label(month)));
    append_bar(out, layout, g, y, top, "Export", kExportColour, month.exports);
    append_bar(out, layout, g, y + g.bar_height + 2, top, "Import", kImportColour, month.imports);
  }
  out += "</svg>\n";
}

void put_text(CellGrid& grid, std::string_view text, unsigned char attr) {
  grid.attr = attr;
  for (char c : text)
    put_glyph(grid, static_cast<unsigned char>(c));
}

void draw_bar_row(CellGrid& grid, std::string_view label, std::string_view direction,
                  unsigned char colour, const PeriodTotals& totals, int64_t largest) {
  std::string margin(label.substr(0, 5));
  margin.resize(6, ' ');
  put_text(grid, margin, kWhite);
  put_text(grid, direction, colour);
  put_text(grid, " ", colour);
  if (totals.known) {
    // Half cells, rounded to the nearest.
    const int64_t halves =
        largest > 0 ? (totals.messages * kBarCells * 2 + largest / 2) / largest : 0;
    for (int64_t i = 0; i < halves / 2; ++i)
      put_glyph(grid, kFullBlock);
    if (halves % 2 != 0)
      put_glyph(grid, kLeftHalfBlock);
    put_text(grid, " " + group_thousands(totals.messages), kWhite);
  } else {
    put_text(grid, "-", kWhite);
  }
  end_line(grid);
}

}  // namespace

ChartScale chart_scale(int64_t largest) {
  ChartScale scale;
  if (largest <= 0)
    return scale;
  // The smallest step of 1, 2 or 5 times a power of ten that covers the
  // largest total in at most four steps.
  for (int64_t power = 1;; power *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      const int64_t step = factor * power;
      if (step * 4 >= largest) {
        scale.step = step;
        scale.top = (largest + step - 1) / step * step;
        return scale;
      }
    }
  }
}

void append_svg_chart(std::string& out, const std::vector<MonthTotals>& months) {
  append_chart(out, months, kWide);
  append_chart(out, months, kNarrow);
}

void draw_terminal_chart(CellGrid& grid, const std::vector<MonthTotals>& months) {
  const int64_t largest = largest_total(months);
  put_text(grid, "Messages per month", kWhite);
  end_line(grid);
  for (const MonthTotals& month : months) {
    draw_bar_row(grid, month_label(month), "Export", kMagenta, month.exports, largest);
    draw_bar_row(grid, "", "Import", kCyan, month.imports, largest);
  }
  end_line(grid);
  grid.attr = kNormalAttr;
}
