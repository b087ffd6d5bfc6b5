#include "lumivard/terminal_output.h"

#include <array>

#include "platform/cp437.h"

namespace {

// PC colour number (0-7) -> ANSI colour digit.
constexpr std::array<int, 8> kAnsiHue = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_block_character(unsigned char ch) {
  return (ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF);
}

}  // namespace

void append_sgr(std::string& out, unsigned char attr) {
  if (attr == kNormalAttr) {
    out += "\x1b[0m";
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  out += std::to_string((fg < 8 ? 30 : 90) + kAnsiHue[static_cast<size_t>(fg & 7)]);
  if (bg != 0) {
    out += ';';
    out += std::to_string(40 + kAnsiHue[static_cast<size_t>(bg)]);
  }
  if (attr & 0x80)
    out += ";5";
  out += 'm';
}

void append_glyph(std::string& out, unsigned char ch, Charset charset) {
  if (charset == Charset::kUtf8) {
    out += cp437_to_utf8(ch);
  } else if (ch == 0) {
    out += ' ';
  } else if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) {
    out += '?';
  } else if (charset == Charset::kCp437) {
    out += static_cast<char>(ch);
  } else {
    out += is_block_character(ch) ? '#' : cp437_to_ascii(ch);
  }
}

void append_terminal_row(std::string& out, std::span<const ScreenCell> cells,
                         const TerminalInfo& host) {
  const bool colour = host.is_terminal && host.colour;
  unsigned char shown = kNormalAttr;  // what the terminal writes with now
  for (const ScreenCell& cell : cells) {
    if (colour && cell.attr != shown) {
      append_sgr(out, cell.attr);
      shown = cell.attr;
    }
    append_glyph(out, cell.ch, host.charset);
  }
  if (shown != kNormalAttr)
    append_sgr(out, kNormalAttr);
  out += '\n';
}

void append_terminal_text(std::string& out, const CellGrid& grid, const TerminalInfo& host) {
  for (int row = 0; row < row_count(grid); ++row)
    append_terminal_row(out, row_cells(grid, row), host);
}
