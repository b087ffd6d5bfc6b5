// The real terminal behind the console's screen model. When standard output
// is a terminal (but a dumb or a narrow one, written to as a pipe), the model
// is drawn into the normal scrollback with ANSI/VT sequences, starting at the
// row where the cursor was when the program started: asked of the terminal,
// and the bottom row when it does not answer within 200 ms, when the
// program runs in the background (asking would change the terminal's mode,
// which stops a background job) or when keys typed ahead are waiting (they
// stay for the shell). Frames are drawn at most about 30 times a second, and at
// every pause and at the end. The cursor is hidden during the run and shown
// at exit, and colours are reset at exit. Code page 437 characters are shown
// in the locale's character set (see Charset), on a terminal and in the
// plain text alike; the bytes a terminal takes as controls, 0x01-0x1F and
// 0x7F (and 0x80-0x9F on a terminal when they go out raw), are shown as
// "?". Rows the program never wrote on are never drawn: they keep what the
// user had on the screen.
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

// How the screen's code page 437 characters are shown, by the character set
// of the locale that the first set of LC_ALL, LC_CTYPE and LANG names:
// UTF-8 as their Unicode equivalents; code page 437 (CP437 or IBM437) as
// the raw bytes; any other set, or none named (LANG unset or "C", as under
// cron), as ASCII look-alikes, so that box lines never reach a reader as
// another set's letters.
enum class Charset { kAscii, kCp437, kUtf8 };

// The character set a locale name such as "en_US.UTF-8", "C.IBM437" or "C"
// names: the part after the dot, up to an "@", in any case.
Charset charset_of_locale(std::string_view locale);

struct TerminalInfo {
  bool is_terminal = false;           // standard output is a wide enough tty, TERM not "dumb"
  bool colour = false;                // a terminal, NO_COLOR unset
  Charset charset = Charset::kAscii;  // of the locale LC_ALL, LC_CTYPE or LANG names
  int rows = 25;                      // 25 when not a terminal
  int cursor_row = 1;                 // 1-based row the cursor is on now
};

// Looks at standard output and, on a terminal, asks for the cursor row:
// not from the background, not with keys typed ahead (the bottom row then).
// A terminal narrower than `columns` (the screen's width) would wrap every
// full row into the next one: it counts as no terminal, and gets the plain
// text at the end. A terminal that does not tell its width counts as wide
// enough.
TerminalInfo probe_terminal(int columns);

// The host of a screen that is written as plain text whatever standard
// output is: no terminal, no colour, the locale's charset.
TerminalInfo plain_text_host();

// The row of a cursor position report "ESC [ row ; col R", or 0 when the
// bytes are not one report and nothing else.
int parse_cursor_row_reply(std::string_view reply);

struct TerminalRenderer {
  int fd = 1;  // -1 once a write to the terminal failed
  Charset charset = Charset::kAscii;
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

// The ASCII look-alike of a code page 437 byte beyond ASCII (0x80-0xFF):
// "+" for box corners and joints, "-" for the single horizontal line, "="
// for the double one, "|" for both vertical lines, "?" for anything else.
// A byte below 0x80 is itself.
char cp437_to_ascii(unsigned char ch);

// Writes the plain text of the screen (code page 437 bytes, rows ended by
// "\n") to `fd` in `charset`. No escape sequence reaches the output: control
// bytes other than "\n" are written as "?" (0x00 as a blank). A failed write
// ends the process as an unexpected write failure.
void write_plain_text(int fd, std::string_view cp437, Charset charset);
