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

// Geometry of the SVG chart, in pixels.
constexpr int kLeft = 72;  // room for the value labels
constexpr int kRight = 16;
constexpr int kTop = 40;  // room for the title and the legend
constexpr int kPlotHeight = 180;
constexpr int kBottom = 44;  // room for the month labels and the axis title
constexpr int kBarWidth = 16;
constexpr int kGroupWidth = 48;  // two bars and the gap to the next month
constexpr int kMinWidth = 360;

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

void append_line(std::string& out, int x1, int y1, int x2, int y2, std::string_view css_class) {
  out += "<line class=\"";
  out += css_class;
  out += "\" x1=\"";
  append_int(out, x1);
  out += "\" y1=\"";
  append_int(out, y1);
  out += "\" x2=\"";
  append_int(out, x2);
  out += "\" y2=\"";
  append_int(out, y2);
  out += "\"/>\n";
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

void append_bar(std::string& out, int x, const ChartScale& scale, std::string_view direction,
                std::string_view colour, const PeriodTotals& totals) {
  if (!totals.known)
    return;
  const int height = static_cast<int>(totals.messages * kPlotHeight / scale.top);
  out += "<rect x=\"";
  append_int(out, x);
  out += "\" y=\"";
  append_int(out, kTop + kPlotHeight - height);
  out += "\" width=\"";
  append_int(out, kBarWidth);
  out += "\" height=\"";
  append_int(out, height);
  out += "\" fill=\"";
  out += colour;
  out += "\">";
  append_bar_title(out, direction, totals);
  out += "</rect>\n";
}

void append_legend(std::string& out, int x, std::string_view colour, std::string_view label) {
  out += "<rect x=\"";
  append_int(out, x);
  out += "\" y=\"18\" width=\"12\" height=\"12\" fill=\"";
  out += colour;
  out += "\"/>\n";
  append_text(out, x + 16, 29, "start", label);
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
  const ChartScale scale = chart_scale(largest_total(months));
  const int count = static_cast<int>(months.size());
  const int width = std::max(kMinWidth, kLeft + count * kGroupWidth + kRight);
  const int height = kTop + kPlotHeight + kBottom;
  const int axis_y = kTop + kPlotHeight;

  out += "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  append_int(out, width);
  out += "\" height=\"";
  append_int(out, height);
  out += "\" viewBox=\"0 0 ";
  append_int(out, width);
  out += ' ';
  append_int(out, height);
  out += "\" role=\"img\" aria-label=\"Messages exported and imported per month\">\n";
  append_text(out, 8, 14, "start", "Messages per month");
  append_legend(out, kLeft, kExportColour, "Export");
  append_legend(out, kLeft + 80, kImportColour, "Import");

  for (int64_t tick = 0; tick <= scale.top; tick += scale.step) {
    const int y = axis_y - static_cast<int>(tick * kPlotHeight / scale.top);
    append_line(out, kLeft - 4, y, width - kRight, y, tick == 0 ? "axis" : "grid");
    append_text(out, kLeft - 8, y + 4, "end", group_thousands(tick));
  }
  append_line(out, kLeft, kTop, kLeft, axis_y, "axis");

  for (int i = 0; i < count; ++i) {
    const MonthTotals& month = months[static_cast<size_t>(i)];
    const int x = kLeft + 8 + i * kGroupWidth;
    append_bar(out, x, scale, "Export", kExportColour, month.exports);
    append_bar(out, x + kBarWidth, scale, "Import", kImportColour, month.imports);
    append_text(out, x + kBarWidth, axis_y + 16, "middle", month_label(month));
  }
  append_text(out, kLeft + (width - kLeft - kRight) / 2, height - 8, "middle", "Month");
  out += "</svg>\n";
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
