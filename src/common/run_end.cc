#include "common/run_end.h"

#include <string>

#include "platform/failure.h"

namespace {

constexpr std::string_view kTerminated =
    "   Program Terminated!                                           ";

}  // namespace

int run_program(Console& console, ScreenOutput output, const std::function<void()>& run,
                const std::function<int(int)>& exit_handler) {
  const int code = run_to_end([&] {
    open_console(console, output);
    run();
  });
  return exit_handler(code);
}

void show_termination(Console& console, const EndLook& look, int progress_row,
                      std::string_view message) {
  go_to(console, 1, progress_row);
  // The row held the progress: none of it may show after the message.
  write_coloured(console, look.message_colour, "   " + std::string(message));
  clear_to_eol(console);
  write_line_end(console);
  writeln_coloured(console, kBlinkingLightRed, kTerminated);
  draw_banner(console, *look.banner);
}

void show_abnormal_end(Console& console, const EndLook& look, int row, int exit_code) {
  const std::string indent(look.abnormal_indent);
  set_colour(console, look.abnormal_heading_colour);
  go_to(console, 1, row);
  clear_to_eol(console);
  console_write(console, indent + "Abnormal Exit");
  write_line_end(console);
  set_colour(console, kLightRed);
  clear_to_eol(console);
  if (exit_code == kUserBreak) {
    console_write(console, indent + "User Termination");
    write_line_end(console);
  } else {
    console_write(console, indent + "Error: " + std::to_string(exit_code));
    write_line_end(console);
    set_colour(console, kYellow);
    clear_to_eol(console);
    console_write(console, indent + "Please make note of this error and report it!");
    write_line_end(console);
  }
  if (look.clear_before_banner)
    clear_to_eol(console);
  draw_banner(console, *look.banner);
}

void ignoring_failures(Console& console, const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    try {
      set_colour(console, kWhite);
    } catch (...) {
    }
  }
}

int restore_screen(Console& console, int exit_code) {
  ignoring_failures(console, [&] {
    set_colour(console, console.saved_attribute);
    set_text_attribute(console, console.saved_attribute);
    restore_cursor(console);
    write_line_end(console);
  });
  // Off a terminal the whole screen is written here. A failure to write it
  // is how the run ends when it had not failed already; an earlier
  // failure's code stands.
  try {
    close_console(console);
  } catch (const ProcessEnd& end) {
    if (exit_code <= kExitUsage)
      exit_code = end.code;
  } catch (...) {
  }
  return exit_code;
}
