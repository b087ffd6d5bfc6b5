// The terminal behind the screen model: the probe (tty, colour, charset, size,
// cursor row) and the VT renderer that draws the model into the scrollback.
//
// Host choices:
// - The cursor row is asked with "ESC [ 6 n" on the controlling terminal
//   (/dev/tty, or standard input when that is the same kind of tty), in raw
//   mode without echo; the terminal's settings are restored afterwards.
// - Rows the program never wrote are never drawn, so they keep what the user
//   had on the screen. A row is drawn whole the first time the program
//   writes on it, and from then on only where it changed.
// - PC colours map to the eight ANSI colours (30-37), the bright ones to
//   90-97, the background to 40-47 and blink to 5. Grey on black, the
//   normal attribute, is the terminal's own default colours.
// - Under a code page 437 locale the bytes go out raw, except control bytes
//   (0x01-0x1F, 0x7F-0x9F), which a terminal would act on: they are shown as
//   "?". 0x00 is a blank. Under a locale of neither UTF-8 nor code page 437
//   the upper half goes out as ASCII look-alikes, the control bytes as "?".
// - A terminal narrower than 80 columns would wrap each full row of the
//   model into the row below and draw the next row over it: it is written
//   to as a pipe is. A width of 0 (not known) counts as wide enough.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/environment.h"
#include "platform/failed_call.h"
#include "platform/failure.h"
#include "platform/user_break.h"
#include "platform/write_all.h"

namespace {

constexpr int kProbeTimeoutMs = 200;
// The longest answer to the cursor question that is read.
constexpr size_t kMaxReplyLength = 32;

// The ASCII look-alikes of the upper half (0x80-0xFF), in the rows of the
// code page 437 table (cp437.cc): box corners and joints "+", lines "-",
// "=" and "|", the rest "?".
constexpr std::string_view kCp437Ascii =
    "????????????????"   // 80 accented letters
    "????????????????"   // 90 accented letters, currency
    "????????????????"   // A0 accented letters, punctuation, fractions
    "???|++++++|+++++"   // B0 shades, then │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"   // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++?????"   // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌, then blocks
    "????????????????"   // E0 Greek letters, mathematics
    "????????????????";  // F0 mathematics, degree, square, space
static_assert(kCp437Ascii.size() == 128);

// PC colour number (0-7) -> ANSI colour digit.
constexpr std::array<int, 8> kAnsiHue = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr unsigned char kNormalAttribute = 0x07;

void flush(TerminalRenderer& renderer) {
  if (renderer.fd < 0 || renderer.out.empty()) {
    renderer.out.clear();
    return;
  }
  const Result<void> written = write_all(renderer.fd, renderer.out);
  renderer.out.clear();
  if (!written.ok()) {
    // A terminal that failed gets no more frames, not even the exit
    // handler's; after a break that ended a wait for it, the exit handler's
    // frames still show how the run ended.
    if (written.failure.host_errno != EINTR)
      renderer.fd = -1;
    fail_call(CallKind::kWrite, "the terminal", written.failure.host_errno);
  }
}

void append_number(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  while (n > 0)
    out += digits[--n];
}

void append_move(std::string& out, int col, int row) {
  out += "\x1b[";
  append_number(out, row);
  out += ';';
  append_number(out, col);
  out += 'H';
}

void append_sgr(std::string& out, unsigned char attr) {
  if (attr == kNormalAttribute) {
    out += "\x1b[0m";
    return;
  }
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  append_number(out, (fg < 8 ? 30 : 90) + kAnsiHue[fg & 7]);
  if (bg != 0) {
    out += ';';
    append_number(out, 40 + kAnsiHue[bg]);
  }
  if (attr & 0x80)
    out += ";5";
  out += 'm';
}

void set_sgr(TerminalRenderer& renderer, unsigned char attr) {
  if (attr == renderer.sgr_attr)
    return;
  append_sgr(renderer.out, attr);
  renderer.sgr_attr = attr;
}

void append_glyph(std::string& out, unsigned char ch, Charset charset) {
  if (charset == Charset::kUtf8) {
    out += cp437_to_utf8(ch);
  } else if (ch == 0) {
    out += ' ';
  } else if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) {
    out += '?';
  } else {
    out += charset == Charset::kAscii ? cp437_to_ascii(ch) : static_cast<char>(ch);
  }
}

// A cell that an erase to the end of the line shows as well.
bool is_blank(const ScreenCell& cell, bool colour) {
  return (cell.ch == ' ' || cell.ch == 0) && (!colour || (cell.attr & 0x70) == 0);
}

// Two cells that look the same on the terminal.
bool looks_same(const ScreenCell& a, const ScreenCell& b, bool colour) {
  return a == b || (is_blank(a, colour) && is_blank(b, colour));
}

// The terminal to ask for the cursor row: /dev/tty, else standard input when
// it is a terminal. -1 when there is none. `opened` says whether to close it.
int query_fd(bool& opened) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    opened = true;
    return fd;
  }
  opened = false;
  return ::isatty(0) ? 0 : -1;
}

// Where the terminal's answer to the cursor question starts in `bytes`, when
// they end with one; npos otherwise.
size_t answer_at_end(std::string_view bytes) {
  const size_t start = bytes.rfind("\x1b[");
  if (start == std::string_view::npos || parse_cursor_row_reply(bytes.substr(start)) == 0)
    return std::string_view::npos;
  return start;
}

// Reads the terminal's answer to the cursor question and nothing after it:
// byte by byte up to the "R" that ends it, for at most 200 ms. Keys the user
// typed meanwhile are the shell's: they go back to the terminal's input, and
// the row is then unknown (0), as it is without an answer. A break does not
// cut the wait short: the answer would then reach the shell as typed keys.
// The wait is short anyway, and the break ends the run at the next check,
// once the terminal's settings are back.
int read_cursor_reply(int fd) {
  std::string bytes;
  size_t answer = std::string::npos;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  while (answer == std::string::npos && bytes.size() < kMaxReplyLength) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
      break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      break;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    bytes += c;
    if (c == 'R')
      answer = answer_at_end(bytes);
  }
  if (answer == 0)
    return parse_cursor_row_reply(bytes);
  // Give back what the user typed, without the answer that came with it.
  const size_t typed = answer == std::string::npos ? bytes.size() : answer;
  for (size_t i = 0; i < typed; ++i)
    ::ioctl(fd, TIOCSTI, &bytes[i]);
  return 0;
}

// Asks the terminal where the cursor is; 0 when it does not answer in time,
// or when asking could cost the user something: a run in the background (a
// change of the terminal's mode would stop it) and keys typed ahead, which
// are the shell's and stay in the terminal's input.
int query_cursor_row() {
  bool opened = false;
  int fd = query_fd(opened);
  if (fd < 0)
    return 0;
  int row = 0;
  termios saved{};
  if (::tcgetpgrp(fd) == ::getpgrp() && ::tcgetattr(fd, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &raw) == 0) {
      // Out of canonical mode, a line typed ahead and not ended counts too.
      int waiting = 0;
      if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0 &&
          write_all(opened ? fd : 1, "\x1b[6n").ok()) {
        row = read_cursor_reply(fd);
      }
      // The user's settings come back whatever interrupts.
      while (::tcsetattr(fd, TCSANOW, &saved) != 0 && errno == EINTR) {
      }
    }
  }
  if (opened)
    ::close(fd);
  return row;
}

// The character set of the locale the environment names: the first of
// LC_ALL, LC_CTYPE and LANG that is set, whether or not that locale is
// installed.
Charset locale_charset() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string value = environment_variable(name);
    if (!value.empty())
      return charset_of_locale(value);
  }
  return Charset::kAscii;
}

}  // namespace

Charset charset_of_locale(std::string_view locale) {
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos)
    return Charset::kAscii;
  std::string_view charset = locale.substr(dot + 1);
  charset = charset.substr(0, charset.find('@'));
  if (equal_ignoring_case(charset, "UTF-8") || equal_ignoring_case(charset, "UTF8"))
    return Charset::kUtf8;
  if (equal_ignoring_case(charset, "CP437") || equal_ignoring_case(charset, "IBM437"))
    return Charset::kCp437;
  return Charset::kAscii;
}

int parse_cursor_row_reply(std::string_view reply) {
  if (reply.substr(0, 2) != "\x1b[")
    return 0;
  reply.remove_prefix(2);
  int row = 0;
  size_t i = 0;
  while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9' && row < 100000) {
    row = row * 10 + (reply[i] - '0');
    ++i;
  }
  if (i == 0 || i >= reply.size() || reply[i] != ';')
    return 0;
  ++i;
  size_t digits = i;
  while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9')
    ++i;
  if (i == digits || i + 1 != reply.size() || reply[i] != 'R')
    return 0;
  return row;
}

TerminalInfo probe_terminal(int columns) {
  TerminalInfo info;
  info.charset = locale_charset();
  // A dumb terminal cannot move its cursor: it is written to as a pipe is.
  info.is_terminal = ::isatty(1) != 0 && environment_variable("TERM") != "dumb";
  if (!info.is_terminal)
    return info;
  winsize size{};
  const bool sized = ::ioctl(1, TIOCGWINSZ, &size) == 0;
  // Nor can a narrow one show a row of the screen on one of its rows.
  if (sized && size.ws_col > 0 && size.ws_col < columns) {
    info.is_terminal = false;
    return info;
  }
  info.colour = std::getenv("NO_COLOR") == nullptr;
  if (sized && size.ws_row > 0)
    info.rows = size.ws_row;
  int row = query_cursor_row();
  info.cursor_row = row > 0 && row <= info.rows ? row : info.rows;
  return info;
}

TerminalInfo plain_text_host() {
  TerminalInfo info;
  info.charset = locale_charset();
  return info;
}

void start_renderer(TerminalRenderer& renderer, const TerminalInfo& info, int width) {
  renderer.fd = 1;
  renderer.charset = info.charset;
  renderer.colour = info.colour;
  renderer.width = width;
  renderer.rows = info.rows;
  renderer.shown.assign(static_cast<size_t>(info.rows * width), ScreenCell{});
  renderer.owned.assign(static_cast<size_t>(info.rows), false);
  renderer.last_frame = {};
  renderer.cursor_hidden = false;
  renderer.sgr_attr = kNormalAttribute;
  renderer.out.clear();
}

void draw_frame(TerminalRenderer& renderer, const std::vector<ScreenCell>& cells,
                const std::vector<bool>& touched, int scrolls, int cursor_col, int cursor_row) {
  const int width = renderer.width;
  const int rows = renderer.rows;
  std::string& out = renderer.out;
  auto shown_at = [&](int col, int row) -> ScreenCell& {
    return renderer.shown[static_cast<size_t>((row - 1) * width + (col - 1))];
  };

  // The model scrolled: scroll the terminal the same way, with line feeds on
  // its bottom row, so that the rows above move into the scrollback.
  if (scrolls > 0) {
    int lines = scrolls < rows ? scrolls : rows;
    set_sgr(renderer, kNormalAttribute);  // new rows get the default background
    append_move(out, 1, rows);
    out.append(static_cast<size_t>(lines), '\n');
    auto first_kept = renderer.shown.begin() + static_cast<long>(lines) * width;
    std::copy(first_kept, renderer.shown.end(), renderer.shown.begin());
    std::fill(renderer.shown.end() - static_cast<long>(lines) * width, renderer.shown.end(),
              ScreenCell{});
    for (int r = 0; r < rows; ++r) {
      renderer.owned[static_cast<size_t>(r)] =
          r + lines < rows ? renderer.owned[static_cast<size_t>(r + lines)] : true;
    }
  }

  for (int row = 1; row <= rows; ++row) {
    if (!touched[static_cast<size_t>(row - 1)])
      continue;
    const ScreenCell* model = &cells[static_cast<size_t>((row - 1) * width)];
    bool whole = !renderer.owned[static_cast<size_t>(row - 1)];
    renderer.owned[static_cast<size_t>(row - 1)] = true;
    auto visible = [&](const ScreenCell& cell) {
      return ScreenCell{cell.ch, renderer.colour ? cell.attr : kNormalAttribute};
    };
    int first = 0;
    int last = 0;
    if (whole) {
      first = 1;
      last = width;
    } else {
      for (int col = 1; col <= width; ++col) {
        if (!looks_same(visible(model[col - 1]), shown_at(col, row), renderer.colour)) {
          if (first == 0)
            first = col;
          last = col;
        }
      }
      if (first == 0)
        continue;
    }
    int end = width;  // last cell that is not blank
    while (end > 0 && is_blank(model[end - 1], renderer.colour))
      --end;

    append_move(out, first, row);
    int stop = last < end ? last : end;
    for (int col = first; col <= stop; ++col) {
      ScreenCell cell = visible(model[col - 1]);
      if (renderer.colour)
        set_sgr(renderer, cell.attr);
      append_glyph(out, cell.ch, renderer.charset);
    }
    if (last > end) {
      // The rest of the row is blank: erase it, on the default background.
      if (renderer.colour && (renderer.sgr_attr & 0x70) != 0)
        set_sgr(renderer, kNormalAttribute);
      out += "\x1b[K";
    }
    for (int col = 1; col <= width; ++col)
      shown_at(col, row) = visible(model[col - 1]);
  }

  append_move(out, cursor_col, cursor_row);
  flush(renderer);
  renderer.last_frame = std::chrono::steady_clock::now();
}

bool frame_due(const TerminalRenderer& renderer, std::chrono::steady_clock::time_point now) {
  return now - renderer.last_frame >= kFrameInterval;
}

void set_cursor_visible(TerminalRenderer& renderer, bool visible) {
  renderer.out += visible ? "\x1b[?25h" : "\x1b[?25l";
  renderer.cursor_hidden = !visible;
  flush(renderer);
}

void finish_renderer(TerminalRenderer& renderer) {
  renderer.out += "\x1b[0m\x1b[?25h";
  renderer.sgr_attr = kNormalAttribute;
  renderer.cursor_hidden = false;
  flush(renderer);
}

char cp437_to_ascii(unsigned char ch) {
  return ch < 0x80 ? static_cast<char>(ch) : kCp437Ascii[ch - 0x80];
}

void write_plain_text(int fd, std::string_view cp437, Charset charset) {
  const bool utf8 = charset == Charset::kUtf8;
  std::string text;
  text.reserve(cp437.size() * (utf8 ? 3 : 1));
  for (char c : cp437) {
    auto ch = static_cast<unsigned char>(c);
    if (ch == '\n') {
      text += '\n';
    } else if (utf8) {
      text += cp437_to_utf8(ch);
    } else if (ch == 0) {
      text += ' ';
    } else if (ch < 0x20 || ch == 0x7F) {
      text += '?';
    } else if (charset == Charset::kAscii) {
      text += cp437_to_ascii(ch);
    } else {
      text += c;
    }
  }
  if (const Result<void> written = write_all(fd, text); !written.ok())
    fail_call(CallKind::kWrite, fd == STDOUT_FILENO ? "standard output" : descriptor_path(fd),
              written.failure.host_errno);
}
