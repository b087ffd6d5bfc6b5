#include "lumivard/html_output.h"

#include <string_view>

#include "lumivard/chart.h"
#include "lumivard/html_text.h"

namespace {

// The PC's 16 colours, as its colour adapter showed them.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

constexpr std::string_view kFonts =
    "\"DejaVu Sans Mono\", \"Liberation Mono\", \"Noto Sans Mono\", Menlo, Consolas, "
    "\"Lucida Console\", \"Courier New\", monospace";

void append_style(std::string& out) {
  out += "<style>\n";
  out += ":root { color-scheme: dark; }\n";
  out += "body { margin: 0; padding: 16px; background: #000000; color: #aaaaaa; }\n";
  out += "pre.bulletin { margin: 0 0 32px; font-family: ";
  out += kFonts;
  out +=
      "; font-size: 16px; line-height: 1.25; font-kerning: none;"
      " font-variant-ligatures: none; }\n";
  out += "svg.chart { display: block; margin: 0 0 16px; font-family: ";
  out += kFonts;
  out += "; font-size: 12px; }\n";
  out += "svg.chart text { fill: #aaaaaa; }\n";
  out += "svg.chart line.axis { stroke: #aaaaaa; }\n";
  out += "svg.chart line.grid { stroke: #555555; stroke-dasharray: 2 3; }\n";
  for (int colour = 0; colour < 16; ++colour) {
    out += ".f" + std::to_string(colour) + " { color: ";
    out += kPalette[colour];
    out += "; }\n";
  }
  for (int colour = 1; colour < 8; ++colour) {
    out += ".b" + std::to_string(colour) + " { background: ";
    out += kPalette[colour];
    out += "; }\n";
  }
  out += ".k { animation: blink 1s steps(1) infinite; }\n";
  out += "@keyframes blink { 50% { color: transparent; } }\n";
  out += "@media (prefers-reduced-motion: reduce) { .k { animation: none; } }\n";
  out += "</style>\n";
}

void append_run(std::string& out, const CellGrid& grid, int row, int first, int end) {
  const std::string classes = css_classes(cell_at(grid, row, first).attr);
  if (!classes.empty())
    out += "<span class=\"" + classes + "\">";
  for (int col = first; col < end; ++col) {
    const char ch = static_cast<char>(cell_at(grid, row, col).ch);
    append_html_text(out, std::string_view(&ch, 1));
  }
  if (!classes.empty())
    out += "</span>";
}

void append_cells(std::string& out, const CellGrid& grid) {
  for (int row = 0; row < row_count(grid); ++row) {
    if (row > 0)
      out += '\n';
    const int length = row_length(grid, row);
    int first = 0;
    for (int col = 1; col <= length; ++col) {
      if (col == length || cell_at(grid, row, col).attr != cell_at(grid, row, first).attr) {
        append_run(out, grid, row, first, col);
        first = col;
      }
    }
  }
}

void append_bulletin(std::string& out, const Bulletin& bulletin, int number) {
  out += "<section id=\"bulletin-" + std::to_string(number) + "\">\n";
  if (!bulletin.months.empty())
    append_svg_chart(out, bulletin.months);
  std::string heading = bulletin_heading(bulletin.grid);
  if (heading.empty())
    heading = bulletin.name;
  out += "<pre class=\"bulletin\" aria-label=\"";
  append_html_text(out, heading);
  out += "\">";
  append_cells(out, bulletin.grid);
  out += "</pre>\n</section>\n";
}

}  // namespace

std::string css_classes(unsigned char attr) {
  if (attr == kNormalAttr)
    return {};
  std::string classes = "f" + std::to_string(attr & 0x0F);
  if ((attr & 0x70) != 0)
    classes += " b" + std::to_string((attr >> 4) & 0x07);
  if ((attr & 0x80) != 0)
    classes += " k";
  return classes;
}

std::string page_title(const std::vector<Bulletin>& bulletins) {
  if (bulletins.size() == 1) {
    const std::string heading = bulletin_heading(bulletins[0].grid);
    return heading.empty() ? bulletins[0].name : heading;
  }
  for (const Bulletin& bulletin : bulletins) {
    const std::string name = system_name(bulletin.grid);
    if (!name.empty())
      return name + " bulletins";
  }
  return "Bulletins";
}

std::string html_page(const std::vector<Bulletin>& bulletins) {
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>";
  append_html_text(out, page_title(bulletins));
  out += "</title>\n";
  append_style(out);
  out += "</head>\n<body>\n<main>\n";
  for (size_t i = 0; i < bulletins.size(); ++i)
    append_bulletin(out, bulletins[i], static_cast<int>(i) + 1);
  out += "</main>\n</body>\n</html>\n";
  return out;
}
