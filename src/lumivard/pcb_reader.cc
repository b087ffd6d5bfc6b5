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

}  // namespace

int attribute_of_code(char background, char foreground) {
  const int bg = hex_value(background);
  const int fg = hex_value(foreground);
  if (bg < 0 || fg < 0)
    return -1;
  return (bg << 4) | fg;
}

void read_pcb_codes(CellGrid& grid, std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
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
}
