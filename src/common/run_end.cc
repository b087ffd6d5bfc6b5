#include "common/run_end.h"

#include <string>

#include "common/end_reason.h"
#include "platform/failure.h"
#include "platform/user_break.h"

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
  // The row is cleared in the colour set last: light red after a user break, yellow after an
  // error.
  if (look.clear_before_banner)
    clear_to_eol(console);
  draw_banner(console, *look.banner);
}

void ignoring_failures(Console& console, const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    // Setting the colour can throw too; swallowing that as well lets the exit handler go on to its
    // next step.
    try {
      set_colour(console, kWhite);
    } catch (...) {
    }
  }
}

int restore_screen(Console& console, int exit_code) {
  // These steps share one guard: when one throws, the rest are skipped, but the console is still
  // closed below.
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
    // Codes up to and including kExitUsage count as not failed and give way to end.code; other
    // exceptions leave exit_code as it is.
    if (exit_code <= kExitUsage)
      exit_code = end.code;
  } catch (...) {
  }
  return exit_code;
}

int finish_run(Console& console, ReplacedFile& replaced_log, int exit_code,
               const ExitSteps& steps) {
  stop_user_break_checking();
  // The call that failed last is the one that ended the run, until the
  // handler's own work (a carry, the screen) ends it with another code.
  RunEnd end = run_end_now(exit_code);
  // What the tosser still wrote to a log that the run replaced; a run that
  // cannot carry it over has failed.
  if (int error = carry_over(replaced_log).failure.code; error != 0 && exit_code <= kExitUsage) {
    exit_code = error;
    end = run_end_now(error);
  }
  if (steps.after_carry)
    steps.after_carry();
  if (exit_code > kExitUsage) {
    ignoring_failures(console, [&] {
      show_abnormal_end(console, steps.look, steps.abnormal_end_row, exit_code);
    });
    steps.write_exit_record(exit_code);
  }
  // Files held open when the process ended were closed, failures ignored, by
  // their owners as the end unwound to main.
  int final_code = restore_screen(console, exit_code);
  if (final_code != exit_code)
    end = run_end_now(final_code);
  // The last look at the replaced log, as late as the run can: a tosser that
  // keeps the old file open may write to it until now.
  if (int error = finish_carrying(replaced_log).failure.code;
      error != 0 && final_code <= kExitUsage) {
    final_code = error;
    end = run_end_now(error);
  }
  // A run that ends because its screen cannot be written is an unexpected
  // failure like any other: its record says so.
  if (final_code != exit_code)
    steps.write_exit_record(final_code);
  // Below the restored screen, for the operator or the cron mail: why the
  // run ended, and which error file could not be written, and why.
  report_end_reasons(steps.program, end_reason_lines(end, steps.end_reasons, steps.record_message,
                                                     steps.unwritten_error_files, steps.own_dir));
  report_unwritten_files(steps.program, steps.unwritten_error_files);
  return final_code;
}
