/*
 * Turns a display format and tone into a BulletinStyle, and supplies the measuring and writing
 * that bulletin lines are built from. display_style settles the palette and line characters once;
 * writers then fetch colours by ColourSlot and cut rules with rule_run, and of these helpers only
 * colour_reset looks at the format again. A line is a sequence of Piece views, so the same pieces
 * can be measured without their colours and written with them.
 */
#include "status/bulletins/style.h"

#include <algorithm>

namespace {

constexpr std::string_view kCreditText = "Vantole v3-B";
constexpr std::string_view kAnsiReset = "\x1b[0;m";

// The conference table heading before the "Total" columns are put in.
constexpr std::string_view kColumnHeader =
    " Conference             Today      Conference             Today      ";

using Palette = std::array<std::string_view, kColourSlots>;

// In the order of ColourSlot: White, Yellow, Magenta, Red, Cyan, Green, Blue.
constexpr Palette kPcbBright = {"@X0F", "@X0E", "@X0D", "@X0C", "@X0B", "@X0A", "@X09"};
// Each normal code is the bright one with 8 taken from its last hex digit: F becomes 7, 9 becomes
// 1. Palettes are indexed by the enum's value, so their entries must keep the order of ColourSlot.
constexpr Palette kPcbNormal = {"@X07", "@X06", "@X05", "@X04", "@X03", "@X02", "@X01"};
// Each sequence starts with parameter 0, which clears earlier attributes, so a colour does not
// inherit the brightness of the piece before it.
constexpr Palette kAnsiBright = {"\x1b[0;1;1m",  "\x1b[0;33;1m", "\x1b[0;35;1m", "\x1b[0;31;1m",
                                 "\x1b[0;36;1m", "\x1b[0;32;1m", "\x1b[0;34;1m"};
constexpr Palette kAnsiNormal = {"\x1b[0;37;2m", "\x1b[0;33;2m", "\x1b[0;35;2m", "\x1b[0;31;2m",
                                 "\x1b[0;36;2m", "\x1b[0;32;2m", "\x1b[0;34;2m"};
// Empty colour strings let writers treat ASCII like the other formats: they write the colour and
// no bytes come out.
constexpr Palette kNoColour = {};

// The count thresholds of count_colour.
constexpr int32_t kMagentaCount = 1000;
constexpr int32_t kRedCount = 4000;

constexpr std::string_view kSpaces =
    "                                                                                ";

bool is_ansi(DisplayFormat format) {
  return format == DisplayFormat::kAnsi || format == DisplayFormat::kAnsi2;
}

const Palette& palette_for(DisplayFormat format, bool bright) {
  switch (format) {
    case DisplayFormat::kPcb:
    case DisplayFormat::kPcb2:
      return bright ? kPcbBright : kPcbNormal;
    case DisplayFormat::kAnsi:
    case DisplayFormat::kAnsi2:
      return bright ? kAnsiBright : kAnsiNormal;
    case DisplayFormat::kAscii:
    case DisplayFormat::kAscii2:
      break;
  }
  return kNoColour;
}

// The IBM box characters go with PCB (not PCB2), ANSI2 and ASCII2.
bool uses_box_characters(DisplayFormat format) {
  return format == DisplayFormat::kPcb || format == DisplayFormat::kAnsi2 ||
         format == DisplayFormat::kAscii2;
}

}  // namespace

std::optional<DisplayFormat> display_format_named(std::string_view keyword) {
  static constexpr std::pair<std::string_view, DisplayFormat> kNames[] = {
      {"PCB", DisplayFormat::kPcb},     {"PCB2", DisplayFormat::kPcb2},
      {"ANSI", DisplayFormat::kAnsi},   {"ANSI2", DisplayFormat::kAnsi2},
      {"ASCII", DisplayFormat::kAscii}, {"ASCII2", DisplayFormat::kAscii2},
  };
  for (const auto& [name, format] : kNames) {
    if (keyword == name)
      return format;
  }
  return std::nullopt;
}

BulletinStyle display_style(DisplayFormat format, bool bright) {
  BulletinStyle style;
  style.format = format;
  style.colour.strings = palette_for(format, bright);
  const bool box = uses_box_characters(format);
  // Both box characters are single bytes, so a rule's size in bytes is also its width in columns,
  // which rule_run relies on.
  style.double_rule.assign(kFullRuleWidth, box ? '\xCD' : '=');
  style.single_rule.assign(kFullRuleWidth, box ? '\xC4' : '-');
  style.column_header = kColumnHeader;
  return style;
}

ColourSlot count_colour(int32_t count) {
  // The higher threshold is tested first because 4000 also passes the lower one: 3999 gives
  // Magenta, 4000 Red.
  if (count >= kRedCount)
    return ColourSlot::Red;
  if (count >= kMagentaCount)
    return ColourSlot::Magenta;
  return ColourSlot::Cyan;
}

std::string_view colour_reset(const BulletinStyle& style) {
  return is_ansi(style.format) ? kAnsiReset : std::string_view();
}

std::string_view rule_run(std::string_view rule, int width) {
  // Has to precede the cast, where a negative width would become a huge size and select the whole
  // rule. Negative widths do arrive, such as a credit offset of -1.
  if (width <= 0)
    return {};
  return rule.substr(0, std::min(rule.size(), static_cast<size_t>(width)));
}

size_t visible_length(Pieces pieces) {
  return visible_length(std::span(pieces.begin(), pieces.size()));
}

size_t visible_length(std::span<const Piece> pieces) {
  size_t length = 0;
  for (const Piece& piece : pieces)
    length += piece.text.size();
  return length;
}

void write_pieces_line(TextWriter& out, Pieces pieces) {
  write_pieces_line(out, std::span(pieces.begin(), pieces.size()));
}

void write_pieces_line(TextWriter& out, std::span<const Piece> pieces) {
  for (const Piece& piece : pieces) {
    write_text(out, piece.colour);
    write_text(out, piece.text);
  }
  write_line(out);
}

std::string pieces_text(std::span<const Piece> pieces) {
  std::string text;
  for (const Piece& piece : pieces) {
    text += piece.colour;
    text += piece.text;
  }
  return text;
}

std::string_view spaces(int count) {
  return kSpaces.substr(0, static_cast<size_t>(std::clamp(count, 0, int(kSpaces.size()))));
}

void write_system_name_rule(TextWriter& out, const BulletinStyle& style, int width,
                            std::string_view system_name) {
  using enum ColourSlot;
  // The 2 is for the parentheses. Width 76 and a 15-character name leave 59 columns, 29 left and
  // 30 right. For a name that is too long both runs come out empty and the name is still written
  // whole.
  const int free = width - 2 - static_cast<int>(system_name.size());
  const int left = free / 2;
  const int right = free - left;
  write_pieces_line(out, {{style.colour[Green], rule_run(style.double_rule, left)},
                          {{}, "("},
                          {style.colour[Red], system_name},
                          {style.colour[Green], ")"},
                          {{}, rule_run(style.double_rule, right)}});
}

void write_credit_line(TextWriter& out, const BulletinStyle& style, int width, int credit_offset) {
  using enum ColourSlot;
  const std::string_view rule = rule_run(style.double_rule, width);
  // The rule run before the parenthesis and the one after it together with
  // the credit text and its parentheses fill the width exactly.
  const size_t lead = rule_run(rule, credit_offset).size();
  // With width 76, offset 4 and the 12-character credit, the tail starts at 18 and adds 58
  // characters: 4 + 14 + 58 = 76. The min keeps the start within the rule, since substr throws
  // when it lies past the end.
  const size_t tail_start = std::min(rule.size(), lead + kCreditText.size() + 2);
  write_pieces_line(out, {{style.colour[Green], rule.substr(0, lead)},
                          {{}, "("},
                          {style.colour[Red], kCreditText},
                          {style.colour[Green], ")"},
                          {{}, rule.substr(tail_start)},
                          {colour_reset(style), {}}});
}
