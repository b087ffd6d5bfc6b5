// The real terminal behind the console's screen model. When standard output
// is a terminal (but a dumb one, which is written to as a pipe), the model is
// drawn into the normal scrollback with ANSI/VT sequences, starting at the
// row where the cursor was when the program started: asked of the terminal,
// and the bottom row when it does not answer within 200 ms, when the
// program runs in the background (asking would change the terminal's mode,
// which stops a background job) or when keys typed ahead are waiting (they
// stay for the shell). Frames are drawn at most about 30 times a second, and at
// every pause and at the end. The cursor is hidden during the run and shown
// at exit, and colours are reset at exit. Code page 437 characters are shown
// as their Unicode equivalents when the locale's charset is UTF-8, as raw
// bytes otherwise (except the bytes a terminal takes as controls, 0x01-0x1F
// and 0x7F-0x9F, which are shown as "?"). Rows the program never wrote on
// are never drawn: they keep what the user had on the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One character cell of the PC text screen: a code page 437 byte and its
// attribute (bits 0-3 foreground, 4-6 background, 7 blink).
struct ScreenCell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

// The shortest time between two frames: at most about 30 a second.
inline constexpr std::chrono::milliseconds kFrameInterval{33};

struct TerminalInfo {
  bool is_terminal = false;  // standard output is a tty, TERM not "dumb"
  bool colour = false;       // a terminal, NO_COLOR unset
  bool utf8 = false;         // the locale LC_ALL, LC_CTYPE or LANG names is UTF-8
  int rows = 25;             // 25 when not a terminal
  int cursor_row = 1;        // 1-based row the cursor is on now
};

// Looks at standard output and, on a terminal, asks for the cursor row:
// not from the background, not with keys typed ahead (the bottom row then).
TerminalInfo probe_terminal();

// The host of a screen that is written as plain text whatever standard
// output is (the usage text of --help): no terminal, no colour, the
// locale's charset.
TerminalInfo plain_text_host();

// The row of a cursor position report "ESC [ row ; col R", or 0 when the
// bytes are not one report and nothing else.
int parse_cursor_row_reply(std::string_view reply);

struct TerminalRenderer {
  int fd = 1;  // -1 once a write to the terminal failed
  bool utf8 = false;
  bool colour = false;  // false: no colour sequences, only the reset at the end
  int width = 80;
  int rows = 25;
  std::vector<ScreenCell> shown;  // what the terminal shows now
  std::vector<bool> owned;        // rows the program has drawn on
  std::chrono::steady_clock::time_point last_frame{};
  bool cursor_hidden = false;
  unsigned char sgr_attr = 0x07;  // the attribute the terminal writes with now
  std::string out;                // bytes of the frame being built
};

void start_renderer(TerminalRenderer& renderer, const TerminalInfo& info, int width);

// Draws what changed. `scrolls` is the number of times the model scrolled up
// since the last frame; `touched` marks the model rows written since then.
void draw_frame(TerminalRenderer& renderer, const std::vector<ScreenCell>& cells,
                const std::vector<bool>& touched, int scrolls, int cursor_col, int cursor_row);

// True when the last frame is old enough (~33 ms) at `now` for a new one.
bool frame_due(const TerminalRenderer& renderer,
               std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

void set_cursor_visible(TerminalRenderer& renderer, bool visible);

// Resets the colours and shows the cursor.
void finish_renderer(TerminalRenderer& renderer);

// The Unicode text (UTF-8) of a code page 437 byte.
const char* cp437_to_utf8(unsigned char ch);

// Writes the plain text of the screen (code page 437 bytes, rows ended by
// "\n") to `fd`: as UTF-8 under a UTF-8 locale, as raw bytes otherwise. No
// escape sequence reaches the output: control bytes other than "\n" are
// written as "?" (0x00 as a blank). A failed write ends the process as an
// unexpected write failure.
void write_plain_text(int fd, std::string_view cp437, bool utf8);
