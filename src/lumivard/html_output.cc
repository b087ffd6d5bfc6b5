/*
 * Builds the web page by appending HTML to a string that the caller owns. The pieces hold no state
 * between calls, so the caller must pair each start with its end and keep the order: page start,
 * sections with their rows, page end. html_page runs that sequence over bulletins already in
 * memory. Each row is cut into runs of equal attribute, and the class names that css_classes gives
 * a run must match the rules that append_style writes into the head.
 */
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

// The page around the bulletins follows the reader's colour scheme; the
// bulletins and the chart stand on black, as on a caller's screen. A
// bulletin's 80 columns take at most the page's width: below 16 pixels a
// cell, the font shrinks with the width (a cell of these fonts is 0.6 of
// its size, so 80 columns are 48 times it; 49 leaves room), so a phone
// shows the whole row instead of scrolling sideways. The chart takes the
// page's width up to the bulletins' width; a narrow page shows its narrow
// form.
void append_style(std::string& out) {
  out += "<style>\n";
  // Four paddings come off the width: the body's and the block's, left and right. A phone 360
  // pixels wide has a padding of 8, so a cell is (360 - 32) / 49 = 6.69 pixels and 80 columns take
  // about 321 of the 328 pixels left. With the padding of 16, the full 16 pixels are reached from
  // a width of 848.
  out +=
      ":root { color-scheme: light dark; --pad: 16px;"
      " --cell: min(16px, calc((100vw - 4 * var(--pad)) / 49)); }\n";
  out += "@media (max-width: 600px) { :root { --pad: 8px; } }\n";
  out +=
      "body { margin: 0; padding: var(--pad); background: #f2f2f2; color: #1a1a1a;"
      " font-family: sans-serif; }\n";
  out += "@media (prefers-color-scheme: dark) { body { background: #181818; color: #dddddd; } }\n";
  out += "h2 { font-size: 1.25rem; margin: 0 0 8px; overflow-wrap: anywhere; }\n";
  out += "section, details { margin: 0 0 24px; }\n";
  out += "summary { cursor: pointer; font-size: 1.1rem; margin: 0 0 8px; }\n";
  out +=
      "pre.bulletin { margin: 0; padding: var(--pad); width: fit-content; max-width: 100%;"
      " box-sizing: border-box; overflow-x: auto; background: #000000; color: #aaaaaa;"
      " font-family: ";
  out += kFonts;
  out +=
      "; font-size: var(--cell); line-height: 1.25; font-kerning: none;"
      " font-variant-ligatures: none; }\n";
  out +=
      "svg.chart { display: block; box-sizing: border-box; width: 100%;"
      " max-width: calc(48.2 * var(--cell) + 2 * var(--pad)); height: auto;"
      " margin: 0 0 16px; padding: 8px; background: #000000; font-family: ";
  out += kFonts;
  out += "; }\n";
  out += "svg.chart.narrow { display: none; }\n";
  // This must follow the rule that hides the narrow chart: both selectors weigh the same, so the
  // later one wins.
  out +=
      "@media (max-width: 600px) { svg.chart.wide { display: none; }"
      " svg.chart.narrow { display: block; } }\n";
  out += "svg.chart text { fill: #aaaaaa; }\n";
  out += "svg.chart.wide { font-size: 18px; } svg.chart.narrow { font-size: 14px; }\n";
  for (int colour = 0; colour < 16; ++colour) {
    out += ".f" + std::to_string(colour) + " { color: ";
    out += kPalette[colour];
    out += "; }\n";
  }
  // Background 0 has no class, since css_classes leaves it out and the block itself is black.
  for (int colour = 1; colour < 8; ++colour) {
    out += ".b" + std::to_string(colour) + " { background: ";
    out += kPalette[colour];
    out += "; }\n";
  }
  // With steps(1) the colour jumps instead of fading: the text shows for half a second, then is
  // transparent for half a second.
  out += ".k { animation: blink 1s steps(1) infinite; }\n";
  out += "@keyframes blink { 50% { color: transparent; } }\n";
  out += "@media (prefers-reduced-motion: reduce) { .k { animation: none; } }\n";
  out += "</style>\n";
}

// Writes one run, whose cells all share the first one's attribute. The run must not be empty,
// because front() is read before anything else.
void append_run(std::string& out, std::span<const ScreenCell> cells) {
  const std::string classes = css_classes(cells.front().attr);
  if (!classes.empty())
    out += "<span class=\"" + classes + "\">";
  for (const ScreenCell& cell : cells) {
    const char ch = static_cast<char>(cell.ch);
    append_html_text(out, std::string_view(&ch, 1));
  }
  if (!classes.empty())
    out += "</span>";
}

}  // namespace

// The low four bits are the foreground, the next three the background and the top bit blink: 0x9E
// gives "f14 b1 k". A black background adds no class.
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

void append_html_row(std::string& out, std::span<const ScreenCell> cells, bool first) {
  if (!first)
    out += '\n';
  size_t start = 0;
  // The loop goes one past the last cell so that the final run is written too; the test for the
  // end comes first and keeps cells[col] in range. A row without cells writes no run, only its
  // line break.
  for (size_t col = 1; col <= cells.size(); ++col) {
    if (col == cells.size() || cells[col].attr != cells[start].attr) {
      append_run(out, cells.subspan(start, col - start));
      start = col;
    }
  }
}

void append_page_start(std::string& out, std::string_view title) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>";
  append_html_text(out, title);
  out += "</title>\n";
  append_style(out);
  out += "</head>\n<body>\n<main>\n";
}

// Leaves the <pre> open for the rows, and append_section_end closes it. The chart has to come
// before that tag, because inside it the chart would be part of the preformatted text. Nothing may
// be added after the tag either, as white space there would show. The number becomes the element's
// id, so it must differ between the sections of a page.
void append_section_start(std::string& out, int number, std::string_view heading, bool text_file,
                          const std::vector<MonthTotals>& months) {
  out += "<section id=\"bulletin-" + std::to_string(number) + "\">\n";
  if (text_file) {
    out += "<h2 class=\"file\">";
    append_html_text(out, heading);
    out += "</h2>\n";
  }
  if (!months.empty())
    append_svg_chart(out, months);
  out += "<pre class=\"bulletin\" aria-label=\"";
  append_html_text(out, heading);
  out += "\">";
}

void append_section_end(std::string& out) {
  out += "</pre>\n</section>\n";
}

void append_page_end(std::string& out) {
  out += "</main>\n</body>\n</html>\n";
}

void append_history_start(std::string& out) {
  out += "<div class=\"history\">\n";
}

void append_archives_start(std::string& out) {
  out += "<h2>Archived months</h2>\n";
}

void append_month_start(std::string& out, std::string_view month, std::string_view archive) {
  out += "<details class=\"month\"";
  // Without a month there is no id, so that two unnamed archives don't share one.
  if (!month.empty()) {
    out += " id=\"month-";
    append_html_text(out, month);
    out += '"';
  }
  out += ">\n<summary>";
  append_html_text(out, month.empty() ? std::string(archive) : month_name(month));
  out += "</summary>\n";
}

void append_month_end(std::string& out) {
  out += "</details>\n";
}

void append_history_end(std::string& out) {
  out += "</div>\n";
}

std::string page_title(const std::vector<Bulletin>& bulletins) {
  if (bulletins.size() == 1) {
    const std::string heading = bulletin_heading(bulletins[0].grid);
    // A single bulletin needs both a heading and a system name to be titled by its heading;
    // otherwise its file name is used.
    return heading.empty() || system_name(bulletins[0].grid).empty() ? bulletins[0].name : heading;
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
  append_page_start(out, page_title(bulletins));
  for (size_t i = 0; i < bulletins.size(); ++i) {
    const Bulletin& bulletin = bulletins[i];
    // A totals file may lack a system name, so its months also keep it from being treated as plain
    // text.
    const bool text_file = system_name(bulletin.grid).empty() && bulletin.months.empty();
    std::string heading = bulletin_heading(bulletin.grid);
    if (heading.empty() || text_file)
      heading = bulletin.name;
    // Sections count from 1, so the first bulletin has the id "bulletin-1".
    append_section_start(out, static_cast<int>(i) + 1, heading, text_file, bulletin.months);
    for (int row = 0; row < row_count(bulletin.grid); ++row)
      append_html_row(out, row_cells(bulletin.grid, row), row == 0);
    append_section_end(out);
  }
  append_page_end(out);
  return out;
}
