// The cell grid as text for standard output, by the host's rules: colours
// as SGR sequences only on a colour terminal (not with NO_COLOR, not to a
// pipe or a file), code page 437 in the locale's charset.
//
// - UTF-8: every byte as its Unicode character, the control bytes as their
//   code page 437 symbols (so a bulletin's stray ESC shows as "←").
// - Code page 437: the bytes as they are, except those a terminal would act
//   on (0x01-0x1F, 0x7F-0x9F), which show as "?"; 0x00 is a blank.
// - Any other charset: ASCII look-alikes (cp437_to_ascii), the control
//   bytes as "?", the shade and block characters of the bar chart as "#".
//
// Nothing of the grid reaches the output as a control byte other than the
// "\n" that ends each row: the escapes are the viewer's own. Colours map to
// the eight ANSI colours (30-37), the bright ones to 90-97, the background
// to 40-47 and blink to 5; grey on black is the terminal's default, so a
// row ends with the colours reset and a colour never bleeds into the
// blank rest of the line.
#pragma once

#include <span>
#include <string>

#include "lumivard/cell_grid.h"
#include "platform/terminal.h"

// Appends the grid's rows, each ended by "\n".
void append_terminal_text(std::string& out, const CellGrid& grid, const TerminalInfo& host);

// Appends one row's cells, ended by "\n".
void append_terminal_row(std::string& out, std::span<const ScreenCell> cells,
                         const TerminalInfo& host);

// Appends the glyph of one code page 437 byte in `charset`.
void append_glyph(std::string& out, unsigned char ch, Charset charset);

// The SGR sequence that sets the PC attribute `attr`.
void append_sgr(std::string& out, unsigned char attr);
