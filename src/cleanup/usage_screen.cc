/*
 * Places the usage text by absolute column and row, with an optional line for a log that did not
 * open, then moves on by line ends to the banner.
 */
#include "cleanup/usage_screen.h"

#include "cleanup/banner.h"

namespace {

// The usage screen's lines are centred on this column.
constexpr int kUsageCentre = 40;

}  // namespace

void draw_cleanup_usage(Console& console, std::string_view log_path) {
  clear_screen(console);
  go_to(console, 21, 2);
  write_coloured(console, kLightCyan, "Pellidor (Norvix) Program Load Error");
  go_to(console, 17, 4);
  write_coloured(console, kLightRed, "Syntax: ");
  write_coloured(console, kWhite, "PELLIDOR ");
  write_coloured(console, kLightMagenta, "[path]");
  write_coloured(console, kWhite, "HALDO.LOG");
  // The row of the next text: 6, or 8 after the error line and a blank row; the lines below are
  // placed relative to it.
  int row = 6;
  if (!log_path.empty()) {
    const std::string_view label = "File not found or invalid: ";
    // The label has 27 characters, so a 9-character path gives 40 - 36 / 2 = column 22; from 53
    // characters on the result is below 1 and the line starts at column 1.
    const int col = kUsageCentre - static_cast<int>(label.size() + log_path.size()) / 2;
    go_to(console, col < 1 ? 1 : col, row);
    write_coloured(console, kLightRed, label);
    write_coloured(console, kBlinkingLightRed, log_path);
    row = 8;
  }
  go_to(console, 18, row);
  write_coloured(console, kYellow, "Where HALDO.LOG is your valid Norvix log");
  go_to(console, 15, row + 2);
  // Written in the yellow left by the line before.
  console_write(console, "Where path is optional full path to HALDO.LOG if");
  go_to(console, 28, row + 3);
  console_write(console, "not in current directory");
  go_to(console, 15, row + 5);
  write_coloured(console, kYellow, "Errors written to ");
  write_coloured(console, kLightGreen, "PELLIDOR.ERR");
  writeln_coloured(console, kYellow, " in current directory");
  // The text row has already ended, so this leaves a blank row above the banner.
  write_line_end(console);
  draw_cleanup_banner(console, true);
}
