#include "common/console.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/invariant.h"
#include "platform/user_break.h"

// The painter: a thread that, on a terminal, draws what the model holds
// back once the program has made no console call for a frame's time. A
// write waits for the frame rate (at most about 30 frames a second); when
// the program then opens a file on a slow disk, reads a pipe or waits for a
// child, the painter draws it during that wait. While the program keeps
// calling the console it draws its own frames and the painter draws none.
struct ConsolePainter {
  std::mutex mutex;  // held by every console operation and by each frame
  std::condition_variable_any wake;
  uint64_t calls = 0;  // console operations so far
  // The deferred number, packed (pack_number): stored without the mutex, on
  // every line of a log. A counter that changes tells the painter that the
  // program is still at work.
  std::atomic<uint64_t> number{0};
  std::exception_ptr failure;  // a frame of the painter failed to write
  // The console the thread draws: a console that paints is never moved, or
  // the thread would draw a console that is no longer there.
  const Console* owner = nullptr;
  std::jthread thread;
};

namespace {

// A deferred number in one word: the value, column and row, and a mark.
constexpr uint64_t kNumberMark = uint64_t{1} << 63;

uint64_t pack_number(int col, int row, int32_t value) {
  return kNumberMark | (static_cast<uint64_t>(row & 0xFFFF) << 44) |
         (static_cast<uint64_t>(col & 0xFFF) << 32) | static_cast<uint32_t>(value);
}

PendingNumber unpack_number(uint64_t bits) {
  if ((bits & kNumberMark) == 0)
    return {};
  return {true, static_cast<int>((bits >> 32) & 0xFFF), static_cast<int>((bits >> 44) & 0xFFFF),
          static_cast<int32_t>(static_cast<uint32_t>(bits))};
}

// Holds the console against the painter for one operation, and passes on a
// failure of the painter's last frame as the operation's own.
class ConsoleLock {
 public:
  explicit ConsoleLock(const Console& console) {
    ConsolePainter* painter = console.painter.get();
    if (painter == nullptr)
      return;
    check_invariant(painter->owner == &console);
    lock_ = std::unique_lock(painter->mutex);
    ++painter->calls;
    if (painter->failure)
      std::rethrow_exception(std::exchange(painter->failure, nullptr));
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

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

// Moves the cursor to `col` and the PC row `row`; when that scrolls the
// model, the rows leaving it are drawn first and the scroll at once.
void move_to(Console& console, int col, int row) {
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

// The deferred number, taken: it is drawn now.
PendingNumber take_number(Console& console) {
  if (console.painter)
    return unpack_number(console.painter->number.exchange(0));
  return std::exchange(console.pending_number, {});
}

// Writes the deferred number into the model; with the console held.
void draw_number(Console& console) {
  const PendingNumber number = take_number(console);
  if (!number.pending)
    return;
  char digits[12];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number.value);
  (void)error;  // a 32-bit value always fits
  move_to(console, number.col, number.row);
  screen_write(console.screen, std::string_view(digits, static_cast<size_t>(end - digits)));
  after_change(console);
}

bool model_holds_changes(const Screen& screen) {
  return screen.pending_scrolls > 0 ||
         std::any_of(screen.touched.begin(), screen.touched.end(), [](bool t) { return t; });
}

// The painter's thread: once a frame's time, when the program made no
// console call since the last look and something waits to be drawn.
void paint(Console& console, std::stop_token stop) {
  ConsolePainter& painter = *console.painter;
  std::unique_lock lock(painter.mutex);
  uint64_t seen_calls = 0;
  uint64_t seen_number = 0;
  while (!stop.stop_requested()) {
    painter.wake.wait_for(lock, stop, kFrameInterval, [] { return false; });
    const uint64_t number = painter.number.load(std::memory_order_relaxed);
    const bool idle = painter.calls == seen_calls && number == seen_number;
    seen_calls = painter.calls;
    seen_number = number;
    if (!idle || painter.failure || console.renderer.fd < 0 || !frame_due(console.renderer))
      continue;
    if ((number & kNumberMark) == 0 && !model_holds_changes(console.screen))
      continue;
    try {
      draw_number(console);
      render(console);
    } catch (...) {
      painter.failure = std::current_exception();
    }
  }
}

// Starts the painter, with every signal blocked in its thread: a break is
// the main thread's to see.
void start_painter(Console& console) {
  console.painter = std::make_unique<ConsolePainter>();
  console.painter->owner = &console;
  with_signals_blocked([&] {
    console.painter->thread =
        std::jthread([&console](std::stop_token stop) { paint(console, stop); });
  });
}

// Stops the painter; returns the failure of its last frame, if any.
std::exception_ptr stop_painter(Console& console) {
  if (!console.painter)
    return nullptr;
  console.painter->thread.request_stop();
  console.painter->thread.join();
  std::exception_ptr failure = console.painter->failure;
  console.pending_number = take_number(console);
  console.painter.reset();
  return failure;
}

}  // namespace

Console::Console() = default;
Console::Console(Console&&) noexcept = default;
Console& Console::operator=(Console&&) noexcept = default;
Console::~Console() = default;

void open_console(Console& console, ScreenOutput output) {
  if (output == ScreenOutput::kNone) {
    open_model_console(console, kPcRows, 1, TerminalInfo{});
    return;
  }
  TerminalInfo host = probe_terminal(kPcColumns);
  open_model_console(console, host.rows, host.cursor_row, host);
  if (host.is_terminal) {
    start_renderer(console.renderer, host, console.screen.width);
    console.rendering = true;
    start_painter(console);
  } else {
    console.plain_output = true;
  }
}

void open_model_console(Console& console, int rows, int start_row, const TerminalInfo& host) {
  stop_painter(console);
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
  const std::exception_ptr failure = stop_painter(console);
  draw_number(console);
  if (console.rendering) {
    render(console);
    finish_renderer(console.renderer);
    console.rendering = false;
  } else if (console.plain_output) {
    write_plain_text(1, plain_transcript(console.screen), console.host.charset);
    console.plain_output = false;
  }
  console.cursor_visible = true;
  if (failure)
    std::rethrow_exception(failure);
}

void detect_display(Console& console) {
  console.colour_enabled = console.host.colour;
}

void hide_cursor(Console& console) {
  ConsoleLock lock(console);
  console.cursor_visible = false;
  if (console.rendering)
    set_cursor_visible(console.renderer, false);
}

void restore_cursor(Console& console) {
  ConsoleLock lock(console);
  console.cursor_visible = true;
  if (console.rendering)
    set_cursor_visible(console.renderer, true);
}

void set_colour(Console& console, int colour) {
  if (!console.colour_enabled)
    return;
  ConsoleLock lock(console);
  draw_number(console);
  auto value = static_cast<unsigned char>(colour);
  unsigned char& attribute = console.screen.attribute;
  attribute = static_cast<unsigned char>((attribute & 0x70) | (value & 0x0F) |
                                         ((value & 0xF0) != 0 ? 0x80 : 0));
}

void set_text_attribute(Console& console, unsigned char attribute) {
  ConsoleLock lock(console);
  draw_number(console);
  console.screen.attribute = attribute;
}

void console_write(Console& console, std::string_view text) {
  ConsoleLock lock(console);
  draw_number(console);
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
  ConsoleLock lock(console);
  draw_number(console);
  move_to(console, col, row);
}

int where_row(Console& console) {
  ConsoleLock lock(console);
  draw_number(console);
  return screen_pc_row(console.screen);
}

int where_col(Console& console) {
  ConsoleLock lock(console);
  draw_number(console);
  return console.screen.col;
}

void clear_to_eol(Console& console) {
  ConsoleLock lock(console);
  draw_number(console);
  check_user_break();
  screen_clear_to_eol(console.screen);
  after_change(console);
}

void clear_screen(Console& console) {
  ConsoleLock lock(console);
  draw_number(console);
  check_user_break();
  screen_clear(console.screen);
  after_change(console);
}

void pause_ms(Console& console, int milliseconds) {
  {
    ConsoleLock lock(console);
    draw_number(console);
    if (!console.rendering)
      return;
    render(console);
  }
  pause_for_ms(milliseconds);  // a break ends the pause and the run
}

bool progress_frame_due(const Console& console) {
  ConsoleLock lock(console);
  return console.rendering && frame_due(console.renderer);
}

void defer_number(Console& console, int col, int row, int32_t value) {
  ConsolePainter* painter = console.painter.get();
  if (painter == nullptr) {
    console.pending_number = {true, col, row, value};
    return;
  }
  check_invariant(painter->owner == &console);
  painter->number.store(pack_number(col, row, value), std::memory_order_relaxed);
}

void draw_pending_number(Console& console) {
  ConsoleLock lock(console);
  draw_number(console);
}
