/*
 * Builds the status banner as rows of coloured pieces and writes the two lines that go with it,
 * the working line and the pass label. The rows are made once, at the first call of status_banner,
 * and shared by later draws.
 */
#include "status/banner.h"

#include <string>

namespace {

// The inner bar of rows 2 and 3 stands in column 25, the right border in 48.
constexpr int kLeftRun = 23;
// With both borders and the inner bar a row is 1 + 23 + 1 + 22 + 1 = 48 columns.
constexpr int kRightRun = 22;

// The credit text: exactly 36 characters, centred with 3 blanks each side in
// the 42-column credit area.
constexpr const char* kCredit = "Daily import and export mail tallies";

Banner make_status_banner() {
  const std::string bar(1, kBoxVertical);
  Banner banner;
  banner.rows[0] = {{kLightGreen, box_border('\xDA', kLeftRun, '\xC2', kRightRun, '\xBF')}};
  // The texts are counted to meet the borders: 2 + 20 + 2 characters put the inner bar in column
  // 25, and 2 + 18 + 2 more put the right one in column 48. A version longer or shorter than three
  // characters would move it.
  banner.rows[1] = {{kColourLeft, bar + " "},
                    {kYellow, " Network Mail Status"},
                    {kLightGreen, "  " + bar + "  "},
                    {kBrown, "Norvix Version " + std::string(kStatusVersion)},
                    {kLightGreen, "  " + bar}};
  banner.rows[2] = {{kLightGreen, box_border('\xC3', kLeftRun, '\xC1', kRightRun, '\xB4')}};
  banner.rows[3] = {{kLightGreen, bar + "  "},
                    {kLightCyan, std::string("   ") + kCredit + "   "},
                    {kLightGreen, "  " + bar}};
  // The bottom rule has no tee, so one run also covers the tee's column: 23 + 1 + 22 = 46.
  banner.rows[4] = {{kLightGreen, box_border('\xC0', kLeftRun + 1 + kRightRun, 0, 0, '\xD9')},
                    {kWhite, ""}};
  return banner;
}

}  // namespace

const Banner& status_banner() {
  static const Banner banner = make_status_banner();
  return banner;
}

void draw_status_banner(Console& console) {
  draw_banner(console, status_banner());
}

void write_working_line(Console& console) {
  // These 24 characters, begun in column 1, are what puts the bar in column 25.
  write_coloured(console, kWhite, "  Working! Please Wait! ");
  writeln_coloured(console, kLightGreen, "\xB3");
}

void show_bulletin_progress(Console& console, int progress_row, Direction direction,
                            std::string_view bulletin_name) {
  // Clearing starts at the counter's column, not the label's, so the last pass's count goes along
  // with its bulletin name.
  go_to(console, kProgressColumn, progress_row);
  clear_to_eol(console);
  go_to(console, kPassLabelColumn, progress_row);
  write_coloured(console, kWhite, std::string(direction_text(direction)) + ": ");
  write_coloured(console, kLightRed, bulletin_name);
  set_colour(console, kYellow);
}
