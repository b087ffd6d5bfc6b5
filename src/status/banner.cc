#include "status/banner.h"

#include <string>

namespace {

// Code page 437 line characters.
constexpr char kHorizontal = '\xC4';

// The credit text: exactly 36 characters, centred with 3 blanks each side in
// the 42-column credit area.
constexpr const char* kCredit = "Daily import and export mail tallies";

std::string border(char left, char middle, char right) {
  std::string line(1, left);
  line.append(23, kHorizontal);
  line += middle;
  line.append(22, kHorizontal);
  line += right;
  return line;
}

}  // namespace

void draw_banner(Console& console) {
  writeln_coloured(console, kLightGreen, border('\xDA', '\xC2', '\xBF'));

  console_write(console, "\xB3 ");
  write_coloured(console, kYellow, " Network Mail Status");
  write_coloured(console, kLightGreen, "  \xB3  ");
  write_coloured(console, kBrown, "Norvix Version 3-B");
  writeln_coloured(console, kLightGreen, "  \xB3");

  writeln_coloured(console, kLightGreen, border('\xC3', '\xC1', '\xB4'));

  write_coloured(console, kLightGreen, "\xB3  ");
  write_coloured(console, kLightCyan, std::string("   ") + kCredit + "   ");
  writeln_coloured(console, kLightGreen, "  \xB3");

  std::string bottom(1, '\xC0');
  bottom.append(46, kHorizontal);
  bottom += '\xD9';
  write_coloured(console, kLightGreen, bottom);
  set_colour(console, kWhite);
}

void write_working_line(Console& console) {
  write_coloured(console, kWhite, "  Working! Please Wait! ");
  writeln_coloured(console, kLightGreen, "\xB3");
}
