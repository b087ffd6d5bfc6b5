// The display formats of the bulletins: the per-pass BulletinStyle with its
// colour strings, rules and column heading, the colour rule for counts, and
// the first (system-name rule) and last (credit) lines every bulletin shares.
// Colour strings never count as width.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

struct StatusConfig;

enum ColourSlot { White, Yellow, Magenta, Red, Cyan, Green, Blue, kColourSlots };

struct BulletinStyle {
  std::string format;  // working copy of format_keyword; "ANSI2" reads "ANSI" after set-up
  std::array<std::string, kColourSlots> colour;
  std::string double_char;
  std::string single_char;
  std::string double_rule;  // 79 characters after set-up
  std::string single_rule;
  std::string column_header;
  std::string today_colour;
  std::string count_colour;
};

void set_up_display_format(BulletinStyle& style, const StatusConfig& config);
void count_colour_for(BulletinStyle& style, int32_t count);
void write_system_name_rule(TextWriter& out, const BulletinStyle& style,
                            std::string_view system_name);
void write_credit_line(TextWriter& out, const BulletinStyle& style, int credit_offset);

// Writes `count` spaces (none when it is not positive): the margins and
// indents of the bulletins.
void write_spaces(TextWriter& out, int count);
