// Reads a bulletin with @X colour codes (the PCB and PCB2 formats) into the
// cell grid. "@X" and two hex digits, background then foreground, set the
// attribute: a background digit of 8 or more means blink on the background
// of its low three bits, as on the PC. Both cases of the hex digits are
// taken. An "@X" without two hex digits after it is no code: it shows as
// the text it is. Every other byte is text (put_text_byte).
#pragma once

#include <string_view>

#include "lumivard/cell_grid.h"

// Reads the bytes into the grid and returns how many it read: all of them
// when `at_end`, else up to a code or a line end that the bytes after them
// may complete.
size_t read_pcb_block(CellGrid& grid, std::string_view bytes, bool at_end);

void read_pcb_codes(CellGrid& grid, std::string_view bytes);

// The attribute of an @X code's two hex digits, or -1 when one of them is
// not a hex digit.
int attribute_of_code(char background, char foreground);
