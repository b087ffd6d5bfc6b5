#include "platform/terminal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace {

// ---- code page 437 look-alikes ----

// What a box-drawing character (U+2500-U+257F, in UTF-8 E2 94 80 to E2 95
// BF) looks like in ASCII: the straight lines by their direction and
// weight, every corner and joint "+"; anything not a box line is "?".
char look_alike_of(const std::string& utf8) {
  if (utf8 == "─")
    return '-';
  if (utf8 == "═")
    return '=';
  if (utf8 == "│" || utf8 == "║")
    return '|';
  const bool box =
      utf8.size() == 3 && utf8[0] == '\xE2' && (utf8[1] == '\x94' || utf8[1] == '\x95');
  return box ? '+' : '?';
}

TEST(Cp437ToAscii, BoxLinesBecomeLookAlikesAndTheRestAQuestionMark) {
  struct Case {
    unsigned char ch;
    char ascii;
  };
  // The characters the banners, the Working line and the size report draw.
  const Case cases[] = {
      {0xDA, '+'}, {0xC4, '-'}, {0xC2, '+'}, {0xBF, '+'}, {0xB3, '|'}, {0xC3, '+'}, {0xC1, '+'},
      {0xB4, '+'}, {0xC0, '+'}, {0xD9, '+'}, {0xCD, '='}, {0xBA, '|'}, {0xC9, '+'}, {0xCE, '+'},
      {0xB0, '?'}, {0xDB, '?'}, {0x80, '?'}, {0xE1, '?'}, {0xFF, '?'}, {0x41, 'A'}, {0x7E, '~'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cp437_to_ascii(c.ch), c.ascii) << std::hex << int{c.ch};
  // Every byte of the upper half is the look-alike of its Unicode character.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const auto ch = static_cast<unsigned char>(b);
    EXPECT_EQ(cp437_to_ascii(ch), look_alike_of(cp437_to_utf8(ch)))
        << std::hex << b << " " << cp437_to_utf8(ch);
  }
  for (int b = 0; b < 0x80; ++b)
    EXPECT_EQ(cp437_to_ascii(static_cast<unsigned char>(b)), static_cast<char>(b)) << b;
}

// The character set after the dot, before any "@", in any case; a locale
// without one (C, POSIX, de_DE) has none of the two.
TEST(CharsetOfLocale, NamesUtf8CodePage437OrNeither) {
  struct Case {
    const char* locale;
    Charset charset;
  };
  const Case cases[] = {
      {"en_US.UTF-8", Charset::kUtf8},
      {"C.utf8", Charset::kUtf8},
      {"xx_YY.Utf-8@euro", Charset::kUtf8},
      {"en_US.CP437", Charset::kCp437},
      {"C.IBM437", Charset::kCp437},
      {"de_DE.cp437@euro", Charset::kCp437},
      {"xx.ibm437", Charset::kCp437},
      {"C", Charset::kAscii},
      {"POSIX", Charset::kAscii},
      {"de_DE", Charset::kAscii},
      {"de_DE.ISO-8859-1", Charset::kAscii},
      {"en_US.CP850", Charset::kAscii},
      {"C.CP4370", Charset::kAscii},
      {"C.IBM-437", Charset::kAscii},
      {"cp437", Charset::kAscii},
      {"C.", Charset::kAscii},
  };
  for (const Case& c : cases)
    EXPECT_EQ(charset_of_locale(c.locale), c.charset) << c.locale;
}

TEST(ParseCursorRowReply, ReadsTheRowOfAPositionReport) {
  struct Case {
    const char* reply;
    int row;
  };
  // The whole string has to be one complete report. Text before or after it, a missing number or a
  // missing final R gives 0, which cannot be a real row because rows count from 1.
  const Case cases[] = {
      {"\x1b[5;1R", 5}, {"\x1b[24;80R", 24}, {"typed\x1b[12;3R", 0}, {"\x1b[12;3Rx", 0},
      {"\x1b[;1R", 0},  {"\x1b[5R", 0},      {"\x1b[5;1", 0},        {"", 0},
      {"5;1R", 0},      {"\x1b[5;R", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_cursor_row_reply(c.reply), c.row) << c.reply;
}

// ---- frames, captured from a file ----

struct Capture {
  // The file has no lasting name and disappears at fclose. Reads and writes go through its
  // descriptor, not through the stream, so no stream buffer comes between.
  FILE* file = std::tmpfile();
  ~Capture() { std::fclose(file); }
  int fd() const { return ::fileno(file); }
  // The bytes written since the last take.
  std::string take() {
    std::string bytes;
    ::lseek(fd(), 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd(), buffer, sizeof buffer)) > 0)
      bytes.append(buffer, static_cast<size_t>(n));
    // Truncating does not move the file position. Without the seek that follows, the next frame
    // would be written at the old offset, after a gap of zero bytes.
    EXPECT_EQ(::ftruncate(fd(), 0), 0);
    ::lseek(fd(), 0, SEEK_SET);
    return bytes;
  }
};

// Stands in for the program's screen: rows of 80 cells in one vector, with a flag for each row
// that was written to. Columns and rows count from 1, the vectors from 0.
struct Model {
  int rows;
  std::vector<ScreenCell> cells;
  std::vector<bool> touched;
  explicit Model(int r)
      : rows(r), cells(static_cast<size_t>(r * 80)), touched(static_cast<size_t>(r)) {}
  void put(int col, int row, std::string_view text, unsigned char attr) {
    for (char c : text) {
      // Column 1 of row 3 is cell (3 - 1) * 80 + 1 - 1 = 160. Text is not clipped, so it must fit
      // in its row.
      cells[static_cast<size_t>((row - 1) * 80 + col - 1)] = {static_cast<unsigned char>(c), attr};
      ++col;
    }
    touched[static_cast<size_t>(row - 1)] = true;
  }
  void untouch() { touched.assign(touched.size(), false); }
};

TerminalRenderer renderer_for(const Capture& capture, int rows, bool colour, Charset charset) {
  TerminalInfo info;
  info.is_terminal = true;
  info.colour = colour;
  info.charset = charset;
  info.rows = rows;
  TerminalRenderer renderer;
  start_renderer(renderer, info, 80);
  renderer.fd = capture.fd();
  return renderer;
}

// Draws and then clears the flags, so the next frame considers only the rows written to since.
void frame(TerminalRenderer& renderer, Model& model, int scrolls, int col, int row) {
  draw_frame(renderer, model.cells, model.touched, scrolls, col, row);
  model.untouch();
}

// The colour sequences (ESC [ ... m) in order.
std::vector<std::string> sgr_sequences(const std::string& bytes) {
  std::vector<std::string> found;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    // The first character that is neither a digit nor a semicolon ends the sequence. "m" marks a
    // colour; "H" in a cursor move, or "?" in a cursor switch, is passed over.
    size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm')
      found.push_back(bytes.substr(at, end - at + 1));
  }
  return found;
}

TEST(DrawFrame, DrawsTouchedRowsAndThenOnlyWhatChanged) {
  Capture capture;
  TerminalRenderer renderer = renderer_for(capture, 5, true, Charset::kUtf8);
  Model model(5);
  model.put(1, 3, "Hi", 0x0E);
  frame(renderer, model, 0, 3, 3);
  // Row 3 only: the other rows keep what the user had on the screen.
  EXPECT_EQ(capture.take(), "\x1b[3;1H\x1b[0;93mHi\x1b[K\x1b[3;3H");

  model.touched[2] = true;  // touched, but nothing changed
  frame(renderer, model, 0, 3, 3);
  EXPECT_EQ(capture.take(), "\x1b[3;3H");

  model.put(2, 3, "o", 0x0E);
  frame(renderer, model, 0, 3, 3);
  EXPECT_EQ(capture.take(), "\x1b[3;2Ho\x1b[3;3H");

  model.put(2, 3, " ", 0x07);
  frame(renderer, model, 0, 2, 3);
  EXPECT_EQ(capture.take(), "\x1b[3;2H\x1b[K\x1b[3;2H");
}

TEST(DrawFrame, ErasesTheBlankRestOnTheDefaultBackground) {
  Capture capture;
  TerminalRenderer renderer = renderer_for(capture, 5, true, Charset::kUtf8);
  Model model(5);
  model.put(1, 1, "A", 0x1F);
  frame(renderer, model, 0, 2, 1);
  EXPECT_EQ(capture.take(), "\x1b[1;1H\x1b[0;97;44mA\x1b[0m\x1b[K\x1b[1;2H");

  // Blanks on a coloured background are drawn, not erased.
  Model blue(5);
  blue.put(1, 2, "B  ", 0x1F);
  frame(renderer, blue, 0, 1, 3);
  EXPECT_EQ(capture.take(), "\x1b[2;1H\x1b[0;97;44mB  \x1b[0m\x1b[K\x1b[3;1H");
}

TEST(DrawFrame, PcColoursBecomeAnsiColours) {
  struct Case {
    unsigned char attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x00, "\x1b[0;30m"},   {0x01, "\x1b[0;34m"},    {0x02, "\x1b[0;32m"},
      {0x03, "\x1b[0;36m"},   {0x04, "\x1b[0;31m"},    {0x05, "\x1b[0;35m"},
      {0x06, "\x1b[0;33m"},   {0x08, "\x1b[0;90m"},    {0x09, "\x1b[0;94m"},
      {0x0A, "\x1b[0;92m"},   {0x0B, "\x1b[0;96m"},    {0x0C, "\x1b[0;91m"},
      {0x0E, "\x1b[0;93m"},   {0x0F, "\x1b[0;97m"},    {0x8E, "\x1b[0;93;5m"},
      {0x8C, "\x1b[0;91;5m"}, {0x70, "\x1b[0;30;47m"}, {0x4F, "\x1b[0;97;41m"},
      {0x87, "\x1b[0;37;5m"}, {0x17, "\x1b[0;37;44m"},
  };
  for (const Case& c : cases) {
    Capture capture;
    TerminalRenderer renderer = renderer_for(capture, 2, true, Charset::kUtf8);
    Model model(2);
    model.put(1, 1, "x", c.attr);
    frame(renderer, model, 0, 1, 2);
    std::string bytes = capture.take();
    EXPECT_NE(bytes.find(std::string(c.sgr) + "x"), std::string::npos)
        << std::hex << int{c.attr} << ": " << bytes;
  }
}

TEST(DrawFrame, MonochromeWritesNoColourSequences) {
  Capture capture;
  TerminalRenderer renderer = renderer_for(capture, 5, false, Charset::kUtf8);
  Model model(5);
  model.put(1, 1, "yellow", 0x0E);
  model.put(1, 2, "blue back", 0x1F);
  model.put(1, 3, "blinking", 0x8C);
  frame(renderer, model, 0, 1, 4);
  std::string bytes = capture.take();
  EXPECT_TRUE(sgr_sequences(bytes).empty()) << bytes;
  EXPECT_NE(bytes.find("yellow"), std::string::npos);
  EXPECT_NE(bytes.find("blue back"), std::string::npos);
  finish_renderer(renderer);
  EXPECT_EQ(capture.take(), "\x1b[0m\x1b[?25h");
}

TEST(DrawFrame, ScrollsTheTerminalWithLineFeedsOnTheBottomRow) {
  Capture capture;
  TerminalRenderer renderer = renderer_for(capture, 4, true, Charset::kUtf8);
  Model model(4);
  model.put(1, 3, "third", 0x0A);
  model.put(1, 4, "fourth", 0x0A);
  frame(renderer, model, 0, 1, 4);
  capture.take();

  // The model scrolled once: every row moved up and the bottom row is new.
  Model scrolled(4);
  scrolled.put(1, 2, "third", 0x0A);
  scrolled.put(1, 3, "fourth", 0x0A);
  scrolled.put(1, 4, "fifth", 0x0A);
  scrolled.touched = {false, true, true, true};
  frame(renderer, scrolled, 1, 6, 4);
  // The colours go back to normal before the line feed, the moved rows are
  // already right on the terminal, and only the new row is drawn.
  EXPECT_EQ(capture.take(), "\x1b[0m\x1b[4;1H\n\x1b[4;1H\x1b[0;92mfifth\x1b[4;6H");
}

TEST(DrawFrame, CodePage437AsUtf8RawBytesOrAscii) {
  Model model(2);
  model.put(1, 1,
            std::string_view("\xC4\x1B\x00\x9B"
                             "A",
                             5),
            0x07);
  {
    Capture capture;
    TerminalRenderer renderer = renderer_for(capture, 2, true, Charset::kUtf8);
    frame(renderer, model, 0, 1, 2);
    model.touched[0] = true;
    EXPECT_EQ(capture.take(), "\x1b[1;1H─← ¢A\x1b[K\x1b[2;1H");
  }
  {
    // Raw bytes, except the ones a terminal would take as controls.
    Capture capture;
    TerminalRenderer renderer = renderer_for(capture, 2, true, Charset::kCp437);
    frame(renderer, model, 0, 1, 2);
    model.touched[0] = true;
    EXPECT_EQ(capture.take(), "\x1b[1;1H\xC4? ?A\x1b[K\x1b[2;1H");
  }
  {
    // ASCII look-alikes, and the controls as with raw bytes.
    Capture capture;
    TerminalRenderer renderer = renderer_for(capture, 2, true, Charset::kAscii);
    frame(renderer, model, 0, 1, 2);
    EXPECT_EQ(capture.take(), "\x1b[1;1H-? ?A\x1b[K\x1b[2;1H");
  }
}

TEST(Renderer, CursorVisibilityFinishAndFrameRate) {
  Capture capture;
  TerminalRenderer renderer = renderer_for(capture, 3, true, Charset::kUtf8);
  EXPECT_TRUE(frame_due(renderer));
  set_cursor_visible(renderer, false);
  EXPECT_EQ(capture.take(), "\x1b[?25l");
  EXPECT_TRUE(renderer.cursor_hidden);
  Model model(3);
  frame(renderer, model, 0, 1, 1);
  capture.take();
  const auto drawn = renderer.last_frame;
  EXPECT_FALSE(frame_due(renderer, drawn));
  EXPECT_FALSE(frame_due(renderer, drawn + std::chrono::milliseconds(32)));
  EXPECT_TRUE(frame_due(renderer, drawn + std::chrono::milliseconds(34)));
  finish_renderer(renderer);
  EXPECT_EQ(capture.take(), "\x1b[0m\x1b[?25h");
  EXPECT_FALSE(renderer.cursor_hidden);
}

TEST(WritePlainText, NoEscapeSequencesInAnyCharset) {
  struct Case {
    Charset charset;
    std::string text;
  };
  const Case cases[] = {
      {Charset::kUtf8, "┌─═\n←[1m x\n"},
      {Charset::kCp437, "\xDA\xC4\xCD\n?[1m x\n"},
      {Charset::kAscii, "+-=\n?[1m x\n"},
  };
  for (const Case& c : cases) {
    Capture capture;
    write_plain_text(capture.fd(), std::string_view("\xDA\xC4\xCD\n\x1B[1m\x00x\n", 11), c.charset);
    EXPECT_EQ(capture.take(), c.text);
  }
}

// ---- the console program under a pseudo-terminal and through a pipe ----

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs console_demo on a 24-row pseudo-terminal under a UTF-8 locale. When
// `answer`, the cursor position query is answered with row 5.
ProgramRun run_demo_on_terminal(const Environment& environment, bool answer) {
  TerminalOptions options;
  options.rows = 24;
  options.answer_row = answer ? 5 : 0;
  options.run.env = {{"LANG", "C.UTF-8"}};
  // These come after the default LANG, and a later entry for the same name has to win: the LANG=C
  // case of the locale test relies on it.
  options.run.env.insert(options.run.env.end(), environment.begin(), environment.end());
  return run_on_terminal(build_path("console_demo"), {}, std::filesystem::temp_directory_path(),
                         options);
}

TEST(ConsoleOnATerminal, HidesTheCursorColoursAndRestoresAtTheEnd) {
  ProgramRun run = run_demo_on_terminal({}, true);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string& out = run.output;
  // rfind from position 0 can match only at the very start, so this asks whether the output begins
  // with the query.
  ASSERT_EQ(out.rfind("\x1b[6n", 0), 0u) << "the cursor row is asked first";
  size_t hidden = out.find("\x1b[?25l");
  size_t text = out.find("Working");
  ASSERT_NE(text, std::string::npos) << out;
  // find gives the largest size_t when nothing is found, so this also fails if the cursor is never
  // hidden.
  EXPECT_LT(hidden, text);
  // The rows above the start row and the start row itself are never drawn.
  for (const char* move : {"\x1b[1;", "\x1b[2;", "\x1b[3;", "\x1b[4;", "\x1b[5;"}) {
    EXPECT_EQ(out.find(move), std::string::npos) << "move to row " << move + 2;
  }
  // The answered start row is 5, so the first row drawn is 6.
  EXPECT_NE(out.find("\x1b[6;1H"), std::string::npos);
  EXPECT_LT(out.find("\x1b[6;1H"), text);
  // Colours: the banner's light green, the title's yellow, the reset at the end.
  EXPECT_NE(out.find("\x1b[0;92m┌───"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0;93m Network Mail Status"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0;91mImport: BLT1"), std::string::npos);
  EXPECT_NE(out.find("└"), std::string::npos);
  const std::string ending = "\x1b[0m\x1b[?25h";
  // Keeps the subtraction in the next line from wrapping round when the output is too short.
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  // The cursor is left on the row below the banner (rows 7 to 11).
  EXPECT_NE(out.rfind("\x1b[12;1H"), std::string::npos);
  // The last move to row 12 must come after the last corner of the banner, or the shell's prompt
  // would land inside it.
  EXPECT_GT(out.rfind("\x1b[12;1H"), out.rfind("┘"));
}

// The character set is the one the locale variables name, first of LC_ALL,
// LC_CTYPE and LANG, whether or not that locale is installed here.
TEST(ConsoleOnATerminal, CodePageFollowsTheNamedLocale) {
  struct Case {
    Environment environment;
    Charset charset;
  };
  const Case cases[] = {
      {{{"LANG", "C"}}, Charset::kAscii},
      {{{"LANG", ""}}, Charset::kAscii},
      {{{"LANG", "en_US.UTF-8"}}, Charset::kUtf8},
      {{{"LANG", "xx_YY.utf8@euro"}}, Charset::kUtf8},
      {{{"LANG", "en_US.CP437"}}, Charset::kCp437},
      {{{"LANG", "C.ibm437"}}, Charset::kCp437},
      {{{"LANG", "de_DE.ISO-8859-1"}}, Charset::kAscii},
      {{{"LANG", "de_DE"}}, Charset::kAscii},
      {{{"LC_ALL", "C"}}, Charset::kAscii},
      {{{"LC_CTYPE", "POSIX"}, {"LANG", "nb_NO.UTF-8"}}, Charset::kAscii},
      {{{"LC_CTYPE", "C.IBM437"}, {"LANG", "C.UTF-8"}}, Charset::kCp437},
      {{{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "C"}}, Charset::kUtf8},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_demo_on_terminal(c.environment, true);
    EXPECT_EQ(run.exit_code, 0);
    const std::string& out = run.output;
    const bool utf8 = out.find("┌───") != std::string::npos;
    const bool raw = out.find("\xDA\xC4\xC4\xC4") != std::string::npos;
    const bool ascii = out.find("+---") != std::string::npos &&
                       std::none_of(out.begin(), out.end(), [](char b) { return b & 0x80; });
    EXPECT_EQ(utf8, c.charset == Charset::kUtf8) << c.environment[0].second;
    EXPECT_EQ(raw, c.charset == Charset::kCp437) << c.environment[0].second;
    EXPECT_EQ(ascii, c.charset == Charset::kAscii) << c.environment[0].second;
  }
}

TEST(ConsoleOnATerminal, MonochromeHasOnlyTheFinalReset) {
  // The variable switches colours off by being set; an empty value counts as well.
  const Environment cases[] = {{{"NO_COLOR", "1"}}, {{"NO_COLOR", ""}}};
  for (const Environment& environment : cases) {
    ProgramRun run = run_demo_on_terminal(environment, true);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find("Norvix Version 3-B"), std::string::npos);
    // Exactly one sequence, the reset at the end. The cursor is still hidden and moved as on a
    // colour terminal.
    EXPECT_EQ(sgr_sequences(run.output), std::vector<std::string>{"\x1b[0m"})
        << environment[0].first;
    EXPECT_NE(run.output.find("\x1b[?25l"), std::string::npos);
  }
}

// The plain transcript that a run through a pipe writes.
std::string pipe_transcript() {
  // LC_ALL and LC_CTYPE outrank LANG, so values inherited from the caller are removed before LANG
  // is set.
  std::string command = "env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 " + build_path("console_demo");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {};
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  // pclose waits for the program and returns its wait status, which is 0 only for a normal exit
  // with code 0.
  EXPECT_EQ(::pclose(pipe), 0);
  return out;
}

// A dumb terminal cannot move its cursor: it gets what a pipe gets, without
// a single escape and without the cursor question.
TEST(ConsoleOnATerminal, DumbTerminalGetsThePlainTranscript) {
  ProgramRun run = run_demo_on_terminal({{"TERM", "dumb"}}, true);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  std::string output;
  // A terminal sends a line feed as CR LF, a pipe does not, so the carriage returns are dropped
  // before the two are compared.
  for (char c : run.output) {
    if (c != '\r')
      output += c;
  }
  EXPECT_EQ(output, pipe_transcript());
}

TEST(ConsoleOnATerminal, StartsOnTheBottomRowWhenTheTerminalDoesNotAnswer) {
  ProgramRun run = run_demo_on_terminal({}, false);
  EXPECT_EQ(run.exit_code, 0);
  const std::string& out = run.output;
  size_t text = out.find("Working");
  ASSERT_NE(text, std::string::npos);
  // Drawing starts on the bottom row, and the line ends scroll the terminal
  // with line feeds there (the terminal sends each as CR LF).
  EXPECT_LT(out.find("\x1b[24;1H"), text);
  // A move to row 24 followed directly by a line end is what scrolls the screen up.
  EXPECT_NE(out.find("\x1b[24;1H\r\n"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[1;"), std::string::npos);
}

TEST(ConsoleThroughAPipe, PlainTextOfTheScreenAndNoEscapes) {
  const std::string out = pipe_transcript();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  std::vector<std::string> lines;
  // Splits at line feeds. A last row without one stops the test here instead of being accepted as
  // a line.
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "every row ends with a line end";
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 7u) << out;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  Working! Please Wait! │  Import: BLT1");
  std::string rule;
  // The line character takes three bytes in UTF-8, so the string is built by appending and not by
  // repeating a char. With 22 of them, the top edge is 1 + 1 + 22 + 1 + 22 + 1 = 48 columns wide,
  // like the text row and the bottom edge.
  for (int i = 0; i < 22; ++i)
    rule += "─";
  EXPECT_EQ(lines[2], "┌─" + rule + "┬" + rule + "┐");
  EXPECT_EQ(lines[3], "│  Network Mail Status  │  Norvix Version 3-B  │");
  EXPECT_EQ(lines[4], "├─" + rule + "┴" + rule + "┤");
  EXPECT_EQ(lines[5].rfind("│     ", 0), 0u);
  EXPECT_EQ(lines[6], "└──" + rule + rule + "┘");
}

}  // namespace
