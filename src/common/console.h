// Console output: coloured writes that fall back to plain text on a
// monochrome display, the highlighted writer of the usage screen, cursor
// control and pauses, all on the screen model (screen.h). On a terminal the
// model is drawn by the terminal renderer, at most about 30 frames a second:
// a write that comes too soon after a frame waits for the next one, and when
// the program makes no console call for a frame's time (it opens a file on a
// slow disk, reads a pipe, waits for a child), a thread of the console draws
// what waits. Otherwise (a pipe, a file, a dumb terminal or one narrower
// than the screen) the screen is written as plain text when the console is
// closed. A quiet run's console shows nothing at all.
//
// Colours are the 16 foreground colours of the PC text attribute, 0 to 15;
// adding 128 asks for blinking. Setting a colour changes only the foreground
// and blink bits; the background stays. A value with any of its upper four
// bits set is its lower four bits plus blink (142 is yellow, blinking).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/screen.h"
#include "platform/terminal.h"

// The colour numbers the programs use.
constexpr int kRed = 4;
constexpr int kBrown = 6;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kLightMagenta = 13;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
constexpr int kBlink = 128;
constexpr int kBlinkingLightRed = kLightRed + kBlink;

// A number that waits to be written at a place of the screen (see
// defer_number).
struct PendingNumber {
  bool pending = false;
  int col = 0;
  int row = 0;
  int32_t value = 0;
};

struct ConsolePainter;

struct Console {
  Screen screen;
  bool colour_enabled = false;  // set by detect_display
  unsigned char saved_attribute = 0x07;
  bool cursor_visible = true;
  PendingNumber pending_number;
  // The host behind the model.
  TerminalInfo host;
  bool rendering = false;     // a terminal renderer draws the model
  bool plain_output = false;  // not a terminal: the screen is written as text at the end
  TerminalRenderer renderer;
  // On a terminal, the thread that draws what a write left waiting once the
  // program has made no console call for a frame's time (console.cc). A
  // console opened on a terminal is not moved.
  std::unique_ptr<ConsolePainter> painter;

  Console();
  Console(Console&&) noexcept;
  Console& operator=(Console&&) noexcept;
  ~Console();
};

// Where a program's screen goes.
enum class ScreenOutput {
  kShown,  // drawn on a terminal, or written as plain text at the end
  // Nowhere: the model alone, on 25 rows from the top, without colour.
  // Nothing is asked of the terminal, nothing reaches standard output, and
  // there are no pauses; the run does what it does on a pipe.
  kNone,
};

// Probes the host (terminal or not) and starts the model at the cursor row;
// with ScreenOutput::kNone it probes nothing and only starts the model.
void open_console(Console& console, ScreenOutput output = ScreenOutput::kShown);

// A console that only has the model, for tests: `host` says what display
// detect_display will find.
void open_model_console(Console& console, int rows, int start_row, const TerminalInfo& host);

// Draws the last frame (terminal) or writes the plain transcript to standard
// output (not a terminal). Shows the cursor and resets the colours.
void close_console(Console& console);

// Colour display: a terminal, TERM not "dumb", NO_COLOR unset.
void detect_display(Console& console);
// The cursor is hidden during a run and shown in the terminal's own shape
// at its end.
void hide_cursor(Console& console);
void restore_cursor(Console& console);

void set_colour(Console& console, int colour);                       // only when colour_enabled
void set_text_attribute(Console& console, unsigned char attribute);  // whole attribute
void write_coloured(Console& console, int colour, std::string_view text);
void writeln_coloured(Console& console, int colour, std::string_view text);
void console_write(Console& console, std::string_view text);  // current colour
void write_line_end(Console& console);
void write_highlighted(Console& console, std::string_view text);

void go_to(Console& console, int col, int row);
int where_row(Console& console);
int where_col(Console& console);
void clear_to_eol(Console& console);
void clear_screen(Console& console);

// The pauses that let the operator read a progress message.
constexpr int kReadingPauseMs = 500;
constexpr int kShortReadingPauseMs = 250;

// Draws a frame and waits, on a terminal only. A break ends the wait and
// the run (255).
void pause_ms(Console& console, int milliseconds);

// True when a progress counter should be drawn now: at frame rate on a
// terminal, never when nothing draws the model (a plain or model console),
// where only the last state of the screen is ever seen.
bool progress_frame_due(const Console& console);

// Writes `value` as a plain decimal number at col, row, in the colour set
// now, but later: just before the next operation of the console (a write, a
// move, a colour, a question for the cursor, a pause, the close), or when
// draw_pending_number is called. A later deferred number replaces one that
// was not written yet. So a counter can be shown on every line of a long
// log at the cost of a few stores, and every screen is what it would be had
// each value been written at once.
void defer_number(Console& console, int col, int row, int32_t value);
void draw_pending_number(Console& console);
