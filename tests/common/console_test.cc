/*
 * Runs console operations against a model screen held in memory and reads back the cells,
 * attributes and cursor they leave. Most tests take a console with colour already detected from
 * colour_model_console and check it through screen_cell, screen_row_text or expect_row. Operations
 * expected to end the run go through run_to_end, which hands back the exit code so the test can
 * carry on. A requested user break outlives the call that acts on it, so the tests that raise one
 * clear it again afterwards.
 */
#include "common/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/user_break.h"
#include "support/model_console.h"

namespace {

// The answer of a terminal that has colour; a default TerminalInfo serves as the host without it.
TerminalInfo colour_host() {
  TerminalInfo host;
  host.is_terminal = true;
  host.colour = true;
  return host;
}

// Segments are laid side by side from column 1: {"red+", 12}, {"green", 10} covers columns 1 to 4
// and then 5 to 9.
struct Segment {
  std::string text;
  int colour;  // foreground and blink bits of the attribute
};

// Checks that row `row` from column 1 holds the segments' texts in their
// colours, on a black background.
void expect_row(const Console& console, int row, const std::vector<Segment>& segments) {
  int col = 1;
  for (const Segment& segment : segments) {
    for (char c : segment.text) {
      const ScreenCell& cell = screen_cell(console.screen, col, row);
      // The cast keeps a byte above 127 from turning negative where char is signed, which would
      // never equal the cell's code.
      EXPECT_EQ(cell.ch, static_cast<unsigned char>(c)) << "column " << col;
      // The whole attribute is compared, so a background bit fails too: 0x1E is not 14.
      EXPECT_EQ(cell.attr, segment.colour) << "column " << col << " '" << c << "'";
      ++col;
    }
  }
}

TEST(DetectDisplay, FollowsTheHostsColourAnswer) {
  Console colour = colour_model_console();
  EXPECT_TRUE(colour.colour_enabled);

  Console mono;
  open_model_console(mono, 25, 1, TerminalInfo{});
  detect_display(mono);
  EXPECT_FALSE(mono.colour_enabled);
}

TEST(SetColour, ChangesForegroundAndBlinkAndKeepsTheBackground) {
  struct Case {
    unsigned char before;
    int colour;
    unsigned char after;
  };
  // The low four bits are the foreground, the next three the background and the top bit blink. For
  // 142 (0x8E) on 0x17, the background 0x10 stays and 0x8E replaces the rest, giving 0x9E.
  const Case cases[] = {
      {0x17, 142, 0x9E},                     // yellow, blinking, on blue
      {0x17, 14, 0x1E},   {0x9E, 10, 0x1A},  // a plain colour ends the blinking
      {0x07, 0x1E, 0x8E},                    // upper bits mean blink, not a background
      {0x40, 128, 0xC0},                     // black, blinking, on red
      {0x07, 140, 0x8C},  {0x70, 15, 0x7F},
  };
  for (const Case& c : cases) {
    Console console = colour_model_console();
    set_text_attribute(console, c.before);
    set_colour(console, c.colour);
    EXPECT_EQ(console.screen.attribute, c.after) << "colour " << c.colour;
  }
}

TEST(SetColour, DoesNothingBeforeDetectionAndOnAMonochromeDisplay) {
  Console undetected;
  // The host has colour, but without detect_display the console does not use it yet, so the
  // attribute stays 0x07.
  open_model_console(undetected, 25, 1, colour_host());
  write_coloured(undetected, 14, "a");
  EXPECT_EQ(screen_cell(undetected.screen, 1, 1).attr, 0x07);

  Console mono;
  open_model_console(mono, 25, 1, TerminalInfo{});
  detect_display(mono);
  write_coloured(mono, 14, "yellow?");
  writeln_coloured(mono, 142, "blinking?");
  write_highlighted(mono, "( 9) Text Tone");
  EXPECT_EQ(screen_row_text(mono.screen, 1), "yellow?blinking?");
  EXPECT_EQ(screen_row_text(mono.screen, 2), "( 9) Text Tone");
  for (int row = 1; row <= 2; ++row) {
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(screen_cell(mono.screen, col, row).attr, 0x07);
  }
  // The whole attribute can still be set (the exit handler restores it).
  set_text_attribute(mono, 0x70);
  EXPECT_EQ(mono.screen.attribute, 0x70);
}

TEST(WriteColoured, KeepsTheColourForLaterPlainWrites) {
  Console console = colour_model_console();
  write_coloured(console, 12, "red");
  console_write(console, "+");
  writeln_coloured(console, 10, "green");
  console_write(console, "next");
  expect_row(console, 1, {{"red+", 12}, {"green", 10}});
  expect_row(console, 2, {{"next", 10}});
  // Four characters written from column 1 leave the cursor on column 5.
  EXPECT_EQ(where_col(console), 5);
  EXPECT_EQ(where_row(console), 2);
}

TEST(WriteHighlighted, ParenthesesYellowInsideLightCyanOutsideWhite) {
  struct Case {
    const char* text;
    std::vector<Segment> row;
    int colour_after;
  };
  // A closing parenthesis is yellow itself but sets white for what follows, so "()" ends in 15.
  // Text that ends inside an open parenthesis leaves light cyan, 11.
  const Case cases[] = {
      {"( 9) Text Tone", {{"(", 14}, {" 9", 11}, {")", 14}, {" Text Tone", 15}}, 15},
      {" Networks bulletin file (optional).",
       {{" Networks bulletin file ", 15}, {"(", 14}, {"optional", 11}, {")", 14}, {".", 15}},
       15},
      {"no parentheses", {{"no parentheses", 15}}, 15},
      {"open (never closed", {{"open ", 15}, {"(", 14}, {"never closed", 11}}, 11},
      {"()", {{"(", 14}, {")", 14}}, 15},
      {"", {}, 15},
  };
  for (const Case& c : cases) {
    Console console = colour_model_console();
    // Writing empty text only sets the colour. Starting from red shows that write_highlighted
    // picks white itself, even when it has nothing to write.
    write_coloured(console, 4, "");
    write_highlighted(console, c.text);
    expect_row(console, 1, c.row);
    EXPECT_EQ(screen_row_text(console.screen, 1), c.text);
    EXPECT_EQ(console.screen.attribute, c.colour_after) << c.text;
  }
}

TEST(Console, GotoClearsAndWhereRow) {
  Console console = colour_model_console(25, 7);
  EXPECT_EQ(where_row(console), 7);
  write_coloured(console, 15, "0123456789");
  // The column comes first, then the row. Clearing includes the cursor's own column, so columns 1
  // to 4 keep "0123" and the cursor stays on 5.
  go_to(console, 5, 7);
  clear_to_eol(console);
  EXPECT_EQ(screen_row_text(console.screen, 7), "0123");
  EXPECT_EQ(where_col(console), 5);
  // Positions off the screen are clamped: column 90 becomes 80 and row 0 becomes 1.
  go_to(console, 90, 0);
  EXPECT_EQ(where_col(console), 80);
  EXPECT_EQ(where_row(console), 1);
  clear_screen(console);
  EXPECT_EQ(screen_row_text(console.screen, 7), "");
  EXPECT_EQ(where_row(console), 1);
}

TEST(Console, CursorVisibilityIsRecordedOnAModel) {
  Console console = colour_model_console();
  hide_cursor(console);
  EXPECT_FALSE(console.cursor_visible);
  restore_cursor(console);
  EXPECT_TRUE(console.cursor_visible);
}

// Nothing draws a model, so no counter frame is ever due: only the final
// value, which the scanner writes itself, would be seen.
TEST(Console, AModelNeitherPausesNorDrawsProgressFrames) {
  Console console = colour_model_console();
  auto start = std::chrono::steady_clock::now();
  pause_ms(console, 500);
  pause_ms(console, 250);
  // The two pauses ask for 750 ms together, so really waiting would far exceed this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_FALSE(progress_frame_due(console));
  close_console(console);       // nothing to draw and nothing to print
  console.plain_output = true;  // written as text at the end: no frames either
  EXPECT_FALSE(progress_frame_due(console));
}

TEST(Console, AUserBreakIsActedOnAtTheNextScreenWrite) {
  Console console = colour_model_console();
  console_write(console, "a");
  request_user_break();
  int code = run_to_end([&] { writeln_coloured(console, 14, "never shown"); });
  // Left set, the request would also end the run at a later console operation.
  clear_user_break();
  EXPECT_EQ(code, kUserBreak);
  EXPECT_EQ(screen_row_text(console.screen, 1), "a");
  request_user_break();
  code = run_to_end([&] { clear_to_eol(console); });
  clear_user_break();
  EXPECT_EQ(code, kUserBreak);
}

// On a terminal a pause waits, and a break ends it at once with the run.
// The renderer draws here to the null device.
TEST(Console, ABreakEndsAPause) {
  // The handler must be in place before the signal is sent, since the default action of SIGINT
  // ends the whole process.
  install_user_break_handler();
  clear_user_break();
  Console console = colour_model_console();
  start_renderer(console.renderer, colour_host(), console.screen.width);
  console.renderer.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(console.renderer.fd, 0);
  // This makes the console count as drawn, so pause_ms really waits.
  console.rendering = true;
  // Taken here because pthread_self inside the lambda would name the breaker thread, and the
  // signal has to interrupt the thread that pauses.
  const pthread_t pausing = ::pthread_self();
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(pausing, SIGINT);
  });
  const auto start = std::chrono::steady_clock::now();
  const int code = run_to_end([&] { pause_ms(console, 3000); });
  const auto paused = std::chrono::steady_clock::now() - start;
  // Joining first makes sure the signal has been sent before the break is cleared.
  breaker.join();
  clear_user_break();
  EXPECT_EQ(code, kUserBreak);
  // The signal comes after about 100 ms of a 3000 ms pause; the wide margin allows for a slow
  // machine.
  EXPECT_LT(paused, std::chrono::milliseconds(1000));
  ::close(console.renderer.fd);
  console.rendering = false;

  // Without a break the pause is whole.
  console.rendering = true;
  console.renderer.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const auto whole_start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_to_end([&] { pause_ms(console, 200); }), 0);
  // Only the lower bound is checked, since scheduling may lengthen a pause.
  EXPECT_GE(std::chrono::steady_clock::now() - whole_start, std::chrono::milliseconds(200));
  ::close(console.renderer.fd);
  console.rendering = false;
}

// A deferred number reaches the screen, in the colour set when it was
// deferred, before anything else does; only the last one is written.
TEST(Console, DeferredNumberIsWrittenBeforeTheNextOperation) {
  // The lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    void (*next)(Console&);
  } cases[] = {
      {"write", [](Console& c) { console_write(c, "x"); }},
      {"move", [](Console& c) { go_to(c, 1, 3); }},
      {"colour", [](Console& c) { set_colour(c, kWhite); }},
      {"row question", [](Console& c) { where_row(c); }},
      {"clear", [](Console& c) { clear_to_eol(c); }},
      {"pause", [](Console& c) { pause_ms(c, 1); }},
      {"close", [](Console& c) { close_console(c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Console console = colour_model_console();
    set_colour(console, kYellow);
    defer_number(console, 28, 2, 41);
    defer_number(console, 28, 2, 42);
    // Deferring alone draws nothing.
    EXPECT_EQ(screen_row_text(console.screen, 2), "");
    c.next(console);
    // The 42 starts at column 28, after 27 untouched cells. It is yellow even in the "colour"
    // case, where the pending number must be written before white takes effect.
    expect_row(console, 2, {{std::string(27, ' '), 0x07}, {"42", kYellow}});
  }
  Console console = colour_model_console();
  defer_number(console, 5, 1, 7);
  // Drawing the pending number directly also moves the cursor past it, from column 5 to 6.
  draw_pending_number(console);
  EXPECT_EQ(screen_row_text(console.screen, 1), "    7");
  EXPECT_EQ(where_col(console), 6);
}

}  // namespace
