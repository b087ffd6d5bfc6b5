/*
 * Turns the figures from before and after a rewrite into two blocks, bytes first and then lines,
 * or into a single message when neither changed. Sizes arrive as text and become numbers only for
 * the difference and its wording, while line counts arrive as numbers and become text. The width
 * of the wider size text is worked out in the first block and reused in the second, so the order
 * of the blocks matters.
 */
#include "cleanup/size_report.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// Equals the length of both labels, "  Start Size: " and "    End Size: ", so rules and
// differences start their figures where the sizes start.
constexpr int kFigureIndent = 14;

// 14 blanks and `width` double lines in white, then a line end.
void draw_figure_rule(Console& console, size_t width) {
  std::string rule(kFigureIndent, ' ');
  for (size_t i = 0; i < width; ++i)
    rule += '\xCD';
  writeln_coloured(console, kWhite, rule);
}

// The difference, ending in column 14 + width, in light cyan; the colour is
// light green afterwards.
void show_difference(Console& console, size_t width, int64_t difference) {
  const std::string digits = std::to_string(difference);
  // With width 3, a difference of 717 gets 14 + 3 - 3 = 14 blanks and 18 gets 15. The sum is
  // signed so that a very long number cannot wrap round; it then still gets one blank.
  const int64_t blanks = std::max<int64_t>(
      1, kFigureIndent + static_cast<int64_t>(width) - static_cast<int64_t>(digits.size()));
  write_coloured(console, kLightCyan, std::string(static_cast<size_t>(blanks), ' ') + digits);
  set_colour(console, kLightGreen);
}

// A size text read as a number; one that is not a number reads as 0.
int64_t size_value(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12x", an empty text and a number too large for 64 bits all
  // give 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// `count` blanks, none when it is not positive.
std::string blanks(int64_t count) {
  // The clamp comes before the cast, as a negative count would otherwise become an enormous string
  // length.
  return std::string(static_cast<size_t>(std::max<int64_t>(count, 0)), ' ');
}

// The word for a change: by its sign, never by its size.
std::string_view change_word(int64_t before, int64_t after, std::string_view smaller,
                             std::string_view larger, std::string_view same) {
  return before > after ? smaller : after > before ? larger : same;
}

}  // namespace

void report_size_change(Console& console, int banner_row, const SizeChange& change) {
  go_to(console, 1, banner_row);
  write_line_end(console);

  std::string start_lines_text = std::to_string(change.start_lines);
  std::string end_lines_text = std::to_string(change.end_lines);
  const size_t lines_width = std::max(start_lines_text.size(), end_lines_text.size());
  // Padding to the longer of the two makes 21 and 3 into "21" and " 3", so one common pad serves
  // both lines further down.
  start_lines_text.insert(0, lines_width - start_lines_text.size(), ' ');
  end_lines_text.insert(0, lines_width - end_lines_text.size(), ' ');

  // Both pairs must match. If only the bytes differ, the full report appears, with a line
  // difference of 0 and " line change".
  if (change.start_lines == change.end_lines && change.start_size_text == change.end_size_text) {
    write_coloured(console, kLightMagenta, "  No change in LOG file");
    clear_to_eol(console);
    return;
  }

  const std::string_view start_size = change.start_size_text;
  const std::string_view end_size = change.end_size_text;
  write_coloured(console, kWhite, "  Start Size: ");
  writeln_coloured(console, kYellow, start_size);
  write_coloured(console, kWhite,
                 "    End Size: " + blanks(static_cast<int64_t>(start_size.size()) -
                                           static_cast<int64_t>(end_size.size())));
  writeln_coloured(console, kYellow, end_size);
  const size_t width = start_size.size() > end_size.size() ? start_size.size() : end_size.size();
  draw_figure_rule(console, width);
  const int64_t before = size_value(start_size);
  const int64_t after = size_value(end_size);
  // Shown without a sign, since the words after it tell the direction.
  show_difference(console, width, before > after ? before - after : after - before);
  console_write(console,
                change_word(before, after, " bytes smaller", " bytes larger", " byte change"));
  write_line_end(console);
  write_line_end(console);

  // Widens the line counts to the size column: sizes 3 digits wide and counts 2 wide give one
  // blank. Counts wider than the sizes get none.
  const std::string pad =
      blanks(static_cast<int64_t>(width) - static_cast<int64_t>(start_lines_text.size()));
  write_coloured(console, kWhite, "  Start Size: ");
  writeln_coloured(console, kYellow, pad + start_lines_text);
  write_coloured(console, kWhite, "    End Size: ");
  writeln_coloured(console, kYellow, pad + end_lines_text);
  draw_figure_rule(console, width);
  show_difference(console, width,
                  change.start_lines > change.end_lines ? change.start_lines - change.end_lines
                                                        : change.end_lines - change.start_lines);
  // No line end follows: finish_run takes the cursor's row from here when it moves down for the
  // last time.
  console_write(console, change_word(change.start_lines, change.end_lines, " lines shorter",
                                     " lines longer", " line change"));
}
