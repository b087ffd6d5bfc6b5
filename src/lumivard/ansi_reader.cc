#include "lumivard/ansi_reader.h"

#include <algorithm>
#include <array>

namespace {

// ANSI colour number (0-7) -> PC colour number.
constexpr std::array<int, 8> kPcHue = {0, 4, 2, 6, 1, 5, 3, 7};

// A parameter's value, kept below a bound so that no run of digits
// overflows; a move by that many columns already leaves the row.
constexpr int kMaxParameter = 10000;

void apply_parameter(Rendition& r, int value) {
  if (value == 0) {
    r = Rendition{};
  } else if (value == 1) {
    r.bright = true;
  } else if (value == 2 || value == 22) {
    r.bright = false;
  } else if (value == 5 || value == 6) {
    r.blink = true;
  } else if (value == 25) {
    r.blink = false;
  } else if (value == 7) {
    r.reverse = true;
  } else if (value == 27) {
    r.reverse = false;
  } else if (value >= 30 && value <= 37) {
    r.foreground = kPcHue[static_cast<size_t>(value - 30)];
  } else if (value == 39) {
    r.foreground = 7;
  } else if (value >= 40 && value <= 47) {
    r.background = kPcHue[static_cast<size_t>(value - 40)];
  } else if (value == 49) {
    r.background = 0;
  } else if (value >= 90 && value <= 97) {
    r.foreground = kPcHue[static_cast<size_t>(value - 90)];
    r.bright = true;
  }
}

// One control sequence that starts at an ESC "[".
struct Sequence {
  size_t end = 0;    // index after the final byte; 0 when it is not complete
  bool cut = false;  // not complete because the bytes ended first
  std::string_view parameters;
  std::string_view intermediates;
  char final_byte = 0;
};

Sequence scan_sequence(std::string_view bytes, size_t esc) {
  Sequence sequence;
  // The final byte is at most kMaxSequence - 1 bytes after the ESC.
  const size_t limit = std::min(bytes.size(), esc + kMaxSequence);
  size_t i = esc + 2;
  const size_t parameters = i;
  while (i < limit && bytes[i] >= 0x30 && bytes[i] <= 0x3F)
    ++i;
  sequence.parameters = bytes.substr(parameters, i - parameters);
  const size_t intermediates = i;
  while (i < limit && bytes[i] >= 0x20 && bytes[i] <= 0x2F)
    ++i;
  sequence.intermediates = bytes.substr(intermediates, i - intermediates);
  if (i < limit && bytes[i] >= 0x40 && bytes[i] <= 0x7E) {
    sequence.final_byte = bytes[i];
    sequence.end = i + 1;
  }
  sequence.cut = sequence.end == 0 && i == bytes.size() && i < esc + kMaxSequence;
  return sequence;
}

// The first parameter of a cursor move as a count: 1 when it is missing
// or 0, nothing (-1) when the parameters are not plain digits and ";".
int move_count(std::string_view parameters) {
  int value = 0;
  for (char c : parameters) {
    if (c == ';')
      break;
    if (c < '0' || c > '9')
      return -1;
    value = value < kMaxParameter ? value * 10 + (c - '0') : kMaxParameter;
  }
  return value == 0 ? 1 : value;
}

void obey(CellGrid& grid, Rendition& rendition, const Sequence& sequence) {
  if (!sequence.intermediates.empty())
    return;
  if (sequence.final_byte == 'm') {
    // A private or unknown rendition form ("?", "<", ":" ...) is skipped.
    if (sequence.parameters.find_first_not_of("0123456789;") != std::string_view::npos)
      return;
    apply_rendition(rendition, sequence.parameters);
    grid.attr = attribute_of(rendition);
    return;
  }
  const int count = move_count(sequence.parameters);
  if (count < 0)
    return;
  if (sequence.final_byte == 'C')
    move_to_column(grid, grid.col + count);
  else if (sequence.final_byte == 'D')
    move_to_column(grid, grid.col - count);
  else if (sequence.final_byte == 'G')
    move_to_column(grid, count - 1);
}

}  // namespace

unsigned char attribute_of(const Rendition& r) {
  int fg = r.foreground | (r.bright ? 8 : 0);
  int bg = r.background;
  if (r.reverse) {
    fg = r.background | (r.bright ? 8 : 0);
    bg = r.foreground;
  }
  return static_cast<unsigned char>((r.blink ? 0x80 : 0) | (bg << 4) | fg);
}

void apply_rendition(Rendition& rendition, std::string_view parameters) {
  // After 38 or 48 (a colour of the 256 or the true-colour set, which a PC
  // does not have) come "5;n" or "2;r;g;b": those values are no
  // renditions of their own and are passed over with it.
  int skip = 0;
  bool extended = false;  // the value after 38 or 48: the form's number
  size_t i = 0;
  while (i <= parameters.size()) {
    int value = 0;
    for (; i < parameters.size() && parameters[i] != ';'; ++i) {
      const char c = parameters[i];
      if (c >= '0' && c <= '9')
        value = value < kMaxParameter ? value * 10 + (c - '0') : kMaxParameter;
    }
    ++i;  // the ";" or the end
    if (extended) {
      extended = false;
      skip = value == 5 ? 1 : value == 2 ? 3 : 0;
    } else if (skip > 0) {
      --skip;
    } else if (value == 38 || value == 48) {
      extended = true;
    } else {
      apply_parameter(rendition, value);
    }
  }
}

size_t read_ansi_block(CellGrid& grid, Rendition& rendition, std::string_view bytes, bool at_end) {
  size_t i = 0;
  while (i < bytes.size()) {
    const char byte = bytes[i];
    if (byte != '\x1b' && byte != '\r' && byte != '\n') {  // the common case: glyphs
      i = put_glyphs_until(grid, bytes, i, '\x1b');
      continue;
    }
    if (byte == '\x1b') {
      if (i + 1 == bytes.size() && !at_end)
        return i;
      if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
        const Sequence sequence = scan_sequence(bytes, i);
        if (sequence.end != 0) {
          obey(grid, rendition, sequence);
          i = sequence.end;
          continue;
        }
        if (sequence.cut && !at_end)
          return i;
      }
    } else if (!at_end && text_byte_waits(bytes, i)) {
      return i;
    }
    i = put_text_byte(grid, bytes, i);
  }
  return i;
}

void read_ansi_escapes(CellGrid& grid, std::string_view bytes) {
  Rendition rendition;
  grid.attr = attribute_of(rendition);
  (void)read_ansi_block(grid, rendition, bytes, true);  // at the end: every byte is read
}
