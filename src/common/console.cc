#include "common/console.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

#include "platform/user_break.h"

namespace {

// Draws what changed in the model since the last frame.
void render(Console& console) {
  Screen& screen = console.screen;
  draw_frame(console.renderer, screen.cells, screen.touched, screen.pending_scrolls, screen.col,
             screen.row);
  screen.pending_scrolls = 0;
  std::fill(screen.touched.begin(), screen.touched.end(), false);
}

// Before `scrolls` scrolls of the model: draws the rows that will leave its
// top when the terminal does not show them yet.
void draw_rows_leaving(Console& console, int scrolls) {
  const std::vector<bool>& touched = console.screen.touched;
  const auto leaving = static_cast<std::ptrdiff_t>(std::min<size_t>(scrolls, touched.size()));
  if (std::any_of(touched.begin(), touched.begin() + leaving, [](bool t) { return t; }))
    render(console);
}

// After a change of the model: a frame when the last one is old enough, so
// that output reaches the terminal at most about 30 times a second.
void after_change(Console& console) {
  if (console.rendering && frame_due(console.renderer))
    render(console);
}

}  // namespace

void open_console(Console& console) {
  TerminalInfo host = probe_terminal();
  open_model_console(console, host.rows, host.cursor_row, host);
  if (host.is_terminal) {
    start_renderer(console.renderer, host, console.screen.width);
    console.rendering = true;
  } else {
    console.plain_output = true;
  }
}

void open_model_console(Console& console, int rows, int start_row, const TerminalInfo& host) {
  console.host = host;
  init_screen(console.screen, rows, start_row);
  console.colour_enabled = false;
  console.saved_attribute = console.screen.attribute;
  console.cursor_visible = true;
  console.pending_number = {};
  console.rendering = false;
  console.plain_output = false;
}

void close_console(Console& console) {
  draw_pending_number(console);
  if (console.rendering) {
    render(console);
    finish_renderer(console.renderer);
    console.rendering = false;
  } else if (console.plain_output) {
    write_plain_text(1, plain_transcript(console.screen), console.host.utf8);
    console.plain_output = false;
  }
  console.cursor_visible = true;
}

void detect_display(Console& console) {
  console.colour_enabled = console.host.colour;
}

void hide_cursor(Console& console) {
  console.cursor_visible = false;
  if (console.rendering)
    set_cursor_visible(console.renderer, false);
}

void restore_cursor(Console& console) {
  console.cursor_visible = true;
  if (console.rendering)
    set_cursor_visible(console.renderer, true);
}

void set_colour(Console& console, int colour) {
  if (!console.colour_enabled)
    return;
  draw_pending_number(console);
  auto value = static_cast<unsigned char>(colour);
  unsigned char& attribute = console.screen.attribute;
  attribute = static_cast<unsigned char>((attribute & 0x70) | (value & 0x0F) |
                                         ((value & 0xF0) != 0 ? 0x80 : 0));
}

void set_text_attribute(Console& console, unsigned char attribute) {
  draw_pending_number(console);
  console.screen.attribute = attribute;
}

void console_write(Console& console, std::string_view text) {
  draw_pending_number(console);
  check_user_break();
  if (!console.rendering) {
    screen_write(console.screen, text);
    return;
  }
  // No row leaves the model before the terminal has shown it: rows about
  // to scroll off the top are drawn first (then the terminal scrolls them
  // into its scrollback, on any height of screen), and a scroll is drawn at
  // once.
  Screen& screen = console.screen;
  while (!text.empty()) {
    size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view piece = text.substr(0, end);
    draw_rows_leaving(console, screen_scrolls(screen, piece));
    screen_write(screen, piece);
    text.remove_prefix(end);
    if (screen.pending_scrolls > 0)
      render(console);
  }
  after_change(console);
}

void write_coloured(Console& console, int colour, std::string_view text) {
  set_colour(console, colour);
  console_write(console, text);
}

void writeln_coloured(Console& console, int colour, std::string_view text) {
  set_colour(console, colour);
  console_write(console, text);
  write_line_end(console);
}

void write_line_end(Console& console) {
  console_write(console, "\r\n");
}

void write_highlighted(Console& console, std::string_view text) {
  set_colour(console, kWhite);
  size_t start = 0;  // the run of plain characters not written yet
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '(' && c != ')')
      continue;
    if (i > start)
      console_write(console, text.substr(start, i - start));
    write_coloured(console, kYellow, text.substr(i, 1));
    set_colour(console, c == '(' ? kLightCyan : kWhite);
    start = i + 1;
  }
  if (start < text.size())
    console_write(console, text.substr(start));
}

void go_to(Console& console, int col, int row) {
  draw_pending_number(console);
  Screen& screen = console.screen;
  if (!console.rendering) {
    screen_goto(screen, col, row);
    return;
  }
  draw_rows_leaving(console, screen_goto_scrolls(screen, row));
  screen_goto(screen, col, row);
  if (screen.pending_scrolls > 0)
    render(console);
}

int where_row(Console& console) {
  draw_pending_number(console);
  return screen_pc_row(console.screen);
}

int where_col(Console& console) {
  draw_pending_number(console);
  return console.screen.col;
}

void clear_to_eol(Console& console) {
  draw_pending_number(console);
  check_user_break();
  screen_clear_to_eol(console.screen);
  after_change(console);
}

void clear_screen(Console& console) {
  draw_pending_number(console);
  check_user_break();
  screen_clear(console.screen);
  after_change(console);
}

void pause_ms(Console& console, int milliseconds) {
  draw_pending_number(console);
  if (!console.rendering)
    return;
  render(console);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool progress_frame_due(const Console& console) {
  return console.rendering && frame_due(console.renderer);
}

void defer_number(Console& console, int col, int row, int32_t value) {
  console.pending_number = {true, col, row, value};
}

void draw_pending_number(Console& console) {
  PendingNumber& number = console.pending_number;
  if (!number.pending)
    return;
  number.pending = false;
  char digits[12];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number.value);
  (void)error;  // a 32-bit value always fits
  screen_goto(console.screen, number.col, number.row);
  screen_write(console.screen, std::string_view(digits, static_cast<size_t>(end - digits)));
  after_change(console);
}
