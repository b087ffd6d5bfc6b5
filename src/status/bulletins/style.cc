#include "status/bulletins/style.h"

#include <algorithm>

#include "status/config.h"

namespace {

constexpr size_t kRuleLength = 79;
constexpr std::string_view kCreditText = "Vantole v3-B";
constexpr std::string_view kAnsiReset = "\x1b[0;m";

// The conference table heading before the "Total" columns are put in.
constexpr std::string_view kColumnHeader =
    " Conference             Today      Conference             Today      ";

using Palette = std::array<std::string_view, kColourSlots>;

// Indexed by ColourSlot: White, Yellow, Magenta, Red, Cyan, Green, Blue.
constexpr Palette kPcbBright = {"@X0F", "@X0E", "@X0D", "@X0C", "@X0B", "@X0A", "@X09"};
constexpr Palette kPcbNormal = {"@X07", "@X06", "@X05", "@X04", "@X03", "@X02", "@X01"};
constexpr Palette kAnsiBright = {"\x1b[0;1;1m",  "\x1b[0;33;1m", "\x1b[0;35;1m", "\x1b[0;31;1m",
                                 "\x1b[0;36;1m", "\x1b[0;32;1m", "\x1b[0;34;1m"};
constexpr Palette kAnsiNormal = {"\x1b[0;37;2m", "\x1b[0;33;2m", "\x1b[0;35;2m", "\x1b[0;31;2m",
                                 "\x1b[0;36;2m", "\x1b[0;32;2m", "\x1b[0;34;2m"};
constexpr Palette kNoColour = {};

const Palette& palette_for(std::string_view format, bool bright) {
  if (format == "PCB" || format == "PCB2")
    return bright ? kPcbBright : kPcbNormal;
  if (format == "ANSI" || format == "ANSI2")
    return bright ? kAnsiBright : kAnsiNormal;
  return kNoColour;
}

// The first `count` characters of `rule`, none when count is not positive.
std::string_view rule_prefix(std::string_view rule, int count) {
  if (count <= 0)
    return {};
  return rule.substr(0, std::min(rule.size(), static_cast<size_t>(count)));
}

}  // namespace

void set_up_display_format(BulletinStyle& style, const StatusConfig& config) {
  style.format = config.format_keyword;
  const Palette& palette = palette_for(style.format, config.bright_tone);
  for (int slot = 0; slot < kColourSlots; ++slot)
    style.colour[slot] = palette[slot];

  // The IBM box characters go with PCB (not PCB2), ANSI2 and ASCII2.
  if (style.format == "ANSI2" || style.format == "ASCII2" || style.format == "PCB") {
    style.double_char = "\xCD";
    style.single_char = "\xC4";
    if (style.format == "ANSI2")
      style.format = "ANSI";
  } else {
    style.double_char = "=";
    style.single_char = "-";
  }

  style.double_rule.clear();
  style.single_rule.clear();
  for (size_t i = 0; i < kRuleLength; ++i) {
    style.double_rule += style.double_char;
    style.single_rule += style.single_char;
  }
  style.column_header = kColumnHeader;
}

void count_colour_for(BulletinStyle& style, int32_t count) {
  ColourSlot slot = Cyan;
  if (count >= 1000)
    slot = Magenta;
  if (count >= 4000)
    slot = Red;
  style.count_colour = style.colour[slot];
}

void write_system_name_rule(TextWriter& out, const BulletinStyle& style,
                            std::string_view system_name) {
  const int width = static_cast<int>(style.double_rule.size());
  const int free = width - 2 - static_cast<int>(system_name.size());
  const int left = free / 2;
  const int right = free - left;
  write_texts(out, style.colour[Green], rule_prefix(style.double_rule, left), "(",
              style.colour[Red], system_name, style.colour[Green], ")");
  write_line(out, rule_prefix(style.double_rule, right));
}

void write_credit_line(TextWriter& out, const BulletinStyle& style, int credit_offset) {
  const std::string_view rule = style.double_rule;
  // The rule run before the parenthesis and the one after it together with
  // the credit text and its parentheses fill the width of the rule exactly.
  const size_t lead = rule_prefix(rule, credit_offset).size();
  const size_t tail_start = std::min(rule.size(), lead + kCreditText.size() + 2);
  write_texts(out, style.colour[Green], rule.substr(0, lead), "(", style.colour[Red], kCreditText,
              style.colour[Green], ")", rule.substr(tail_start));
  if (style.format == "ANSI")
    write_text(out, kAnsiReset);
  write_line(out);
}

void write_spaces(TextWriter& out, int count) {
  static constexpr std::string_view kSpaces = "                                        ";
  while (count > 0) {
    const size_t part = std::min(kSpaces.size(), static_cast<size_t>(count));
    write_text(out, kSpaces.substr(0, part));
    count -= static_cast<int>(part);
  }
}
