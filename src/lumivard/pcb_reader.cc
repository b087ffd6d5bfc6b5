#include "lumivard/pcb_reader.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Whether the bytes from `i` to the end are the beginning of an "@X"
// code, which the next bytes may complete.
bool code_begins(std::string_view bytes, size_t i) {
  const std::string_view rest = bytes.substr(i);
  if (rest.size() >= 4 || rest.empty() || rest[0] != '@')
    return false;
  return rest.size() == 1 || (rest[1] == 'X' && (rest.size() == 2 || hex_value(rest[2]) >= 0));
}

}  // namespace

int attribute_of_code(char background, char foreground) {
  const int bg = hex_value(background);
  const int fg = hex_value(foreground);
  if (bg < 0 || fg < 0)
    return -1;
  return (bg << 4) | fg;
}

size_t read_pcb_block(CellGrid& grid, std::string_view bytes, bool at_end) {
  size_t i = 0;
  while (i < bytes.size()) {
    const char byte = bytes[i];
    if (byte != '@' && byte != '\r' && byte != '\n') {  // the common case: glyphs
      i = put_glyphs_until(grid, bytes, i, '@');
      continue;
    }
    if (!at_end && (code_begins(bytes, i) || text_byte_waits(bytes, i)))
      return i;
    if (bytes.substr(i, 2) == "@X" && i + 3 < bytes.size()) {
      const int attr = attribute_of_code(bytes[i + 2], bytes[i + 3]);
      if (attr >= 0) {
        grid.attr = static_cast<unsigned char>(attr);
        i += 4;
        continue;
      }
    }
    i = put_text_byte(grid, bytes, i);
  }
  return i;
}

void read_pcb_codes(CellGrid& grid, std::string_view bytes) {
  (void)read_pcb_block(grid, bytes, true);  // at the end: every byte is read
}
