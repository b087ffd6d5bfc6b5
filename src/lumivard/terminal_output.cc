/*
 * Turns rows of screen cells into bytes for the terminal, or for a file or pipe. Glyphs come from
 * tables made once for the three charsets, so a cell costs a lookup and not a conversion. Colour
 * escapes are written only where the attribute changes, and a row leaves the terminal in the
 * normal attribute.
 */
#include "lumivard/terminal_output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"

namespace {

// PC colour number (0-7) -> ANSI colour digit.
constexpr std::array<int, 8> kAnsiHue = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_block_character(unsigned char ch) {
  return (ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF);
}

// What every code page 437 byte shows as in one charset: up to three
// bytes of UTF-8, or one byte.
struct GlyphTable {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<unsigned char, 256> length{};
};

void fill_glyph(GlyphTable& table, unsigned char ch, Charset charset) {
  std::string_view text;
  char one = 0;
  if (charset == Charset::kUtf8) {
    text = cp437_to_utf8(ch);
  } else {
    // Outside UTF-8, bytes that a terminal may take as controls must not reach it: 0x01 to 0x1F
    // and 0x7F to 0x9F become "?", even in code page 437, where the upper ones are letters. A zero
    // byte shows as a blank.
    if (ch == 0)
      one = ' ';
    else if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F))
      one = '?';
    else if (charset == Charset::kCp437)
      one = static_cast<char>(ch);
    else
      one = is_block_character(ch) ? '#' : cp437_to_ascii(ch);
    text = std::string_view(&one, 1);
  }
  auto& bytes = table.bytes[ch];
  const size_t length = std::min(text.size(), bytes.size());
  std::copy_n(text.begin(), length, bytes.begin());
  table.length[ch] = static_cast<unsigned char>(length);
}

const GlyphTable& glyph_table(Charset charset) {
  // Built on the first call and shared afterwards; the order of the charsets must match the index
  // chosen in the return below.
  static const std::array<GlyphTable, 3> tables = [] {
    std::array<GlyphTable, 3> made;
    const Charset charsets[3] = {Charset::kUtf8, Charset::kCp437, Charset::kAscii};
    for (size_t t = 0; t < 3; ++t) {
      for (int ch = 0; ch < 256; ++ch)
        fill_glyph(made[t], static_cast<unsigned char>(ch), charsets[t]);
    }
    return made;
  }();
  return tables[charset == Charset::kUtf8 ? 0 : charset == Charset::kCp437 ? 1 : 2];
}

}  // namespace

void append_sgr(std::string& out, unsigned char attr) {
  if (attr == kNormalAttr) {
    out += "\x1b[0m";
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  // The leading 0 clears the previous colours and blink, so only what is set needs naming: 0x9E
  // gives ESC[0;93;44;5m, with hue 6 mapped to 3 and hue 1 to 4.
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
  const GlyphTable& table = glyph_table(charset);
  out.append(table.bytes[ch].data(), table.length[ch]);
}

void append_terminal_row(std::string& out, std::span<const ScreenCell> cells,
                         const TerminalInfo& host) {
  const GlyphTable& table = glyph_table(host.charset);
  if (!(host.is_terminal && host.colour)) {
    // No colour: the glyphs straight into the room they may take.
    const size_t start = out.size();
    // Four bytes a cell is the most a glyph can take, plus the line end. Each copy below writes
    // all four but advances by the glyph's length, so the next one overwrites the surplus, and the
    // last resize cuts off the rest.
    out.resize(start + cells.size() * 4 + 1);
    char* at = out.data() + start;
    for (const ScreenCell& cell : cells) {
      std::memcpy(at, table.bytes[cell.ch].data(), 4);
      at += table.length[cell.ch];
    }
    *at++ = '\n';
    out.resize(static_cast<size_t>(at - out.data()));
    return;
  }
  unsigned char shown = kNormalAttr;  // what the terminal writes with now
  for (const ScreenCell& cell : cells) {
    if (cell.attr != shown) {
      append_sgr(out, cell.attr);
      shown = cell.attr;
    }
    out.append(table.bytes[cell.ch].data(), table.length[cell.ch]);
  }
  // Going back to normal before the line end keeps a background from spilling over and makes the
  // next row's starting assumption true.
  if (shown != kNormalAttr)
    append_sgr(out, kNormalAttr);
  out += '\n';
}

void append_terminal_text(std::string& out, const CellGrid& grid, const TerminalInfo& host) {
  for (int row = 0; row < row_count(grid); ++row)
    append_terminal_row(out, row_cells(grid, row), host);
}
