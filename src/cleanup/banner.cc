/*
 * Builds the clean-up program's boxed banner as rows of coloured text pieces and hands out one
 * shared copy, which the drawing function passes on with its indent.
 */
#include "cleanup/banner.h"

#include <string>

namespace {

// The inner bar of rows 2 and 3 stands in column 31, the right border in 52.
constexpr int kLeftRun = 29;
constexpr int kRightRun = 20;

// The credit area: exactly 36 columns between 6 blanks on each side.
constexpr const char* kCredit = "Condenses the old days of a mail log";

Banner make_cleanup_banner() {
  const std::string bar(1, kBoxVertical);
  Banner banner;
  banner.rows[0] = {{kLightGreen, box_border('\xDA', kLeftRun, '\xC2', kRightRun, '\xBF')}};
  // Widths must add up to 52: 2 + 27 + 3 + 18 + 2, so a version longer or shorter than three
  // characters shifts the right border.
  banner.rows[1] = {{kColourLeft, bar + " "},
                    {kYellow, "Network Mail Status CleanUp"},
                    {kLightGreen, " " + bar + " "},
                    {kBrown, "Norvix Version " + std::string(kCleanupVersion)},
                    {kLightGreen, " " + bar}};
  banner.rows[2] = {{kLightGreen, box_border('\xC3', kLeftRun, '\xC1', kRightRun, '\xB4')}};
  banner.rows[3] = {{kLightGreen, bar + " "},
                    {kColourLeft, "      "},
                    {kLightCyan, kCredit},
                    {kLightGreen, "       " + bar}};
  // The 1 fills the divider's column, as the divider ended at row 2.
  banner.rows[4] = {{kLightGreen, box_border('\xC0', kLeftRun + 1 + kRightRun, 0, 0, '\xD9')}};
  return banner;
}

}  // namespace

const Banner& cleanup_banner() {
  // Static because cleanup_end_look keeps this banner's address.
  static const Banner banner = make_cleanup_banner();
  return banner;
}

void draw_cleanup_banner(Console& console, bool centred) {
  draw_banner(console, cleanup_banner(), centred ? kCentredBannerIndent : 0);
}

void write_cleanup_working_line(Console& console) {
  // Exactly 30 characters, padding included, which puts the bar in column 31.
  write_coloured(console, kWhite, "    Working! Please Wait!     ");
  writeln_coloured(console, kLightGreen, "\xB3");
}
