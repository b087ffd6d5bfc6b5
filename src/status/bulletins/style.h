// The display formats of the bulletins: the BulletinStyle of a pass with its
// colour strings, rules and column heading, the colour rule for counts, and
// the first (system-name rule) and last (credit) lines every bulletin
// shares. The BBS shows a bulletin with its own colour codes (PCB: "@X0F"),
// ANSI escapes or none (ASCII); the formats ending in 2 differ from their
// base in the line characters. Colour strings never count as width: every
// width in a bulletin is that of its visible text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_file.h"

enum class DisplayFormat { kPcb, kPcb2, kAnsi, kAnsi2, kAscii, kAscii2 };

// The format a configuration keyword names ("PCB", "PCB2", "ANSI", "ANSI2",
// "ASCII", "ASCII2", exactly), or none.
std::optional<DisplayFormat> display_format_named(std::string_view keyword);

// The seven colours a bulletin uses, each a colour string of the format.
// They are not the PC colour numbers of the console.
enum class ColourSlot { White, Yellow, Magenta, Red, Cyan, Green, Blue };
constexpr size_t kColourSlots = 7;

struct ColourStrings {
  std::array<std::string_view, kColourSlots> strings;
  std::string_view operator[](ColourSlot slot) const { return strings[static_cast<size_t>(slot)]; }
};

// The rules of every bulletin are at most this wide.
constexpr int kFullRuleWidth = 79;

struct BulletinStyle {
  DisplayFormat format = DisplayFormat::kAscii;
  ColourStrings colour;
  std::string double_rule;    // kFullRuleWidth double line characters
  std::string single_rule;    // kFullRuleWidth single line characters
  std::string column_header;  // the conference table heading before its "Total" columns
};

// The style of a pass for the configured format and tone.
BulletinStyle display_style(DisplayFormat format, bool bright);

// The colour of a month total: Cyan below 1000, Magenta below 4000, Red from
// 4000 on (0 and negative counts are Cyan).
ColourSlot count_colour(int32_t count);

// The sequence that resets the colours at the end of an ANSI bulletin (ANSI
// and ANSI2), empty in the other formats.
std::string_view colour_reset(const BulletinStyle& style);

// The first `width` characters of a rule (all of it when it is shorter,
// none when width is not positive).
std::string_view rule_run(std::string_view rule, int width);

// One piece of a bulletin line: a colour string, then visible text.
struct Piece {
  std::string_view colour;
  std::string_view text;
};
using Pieces = std::initializer_list<Piece>;

// The visible width of pieces: their texts without the colour strings.
size_t visible_length(Pieces pieces);
size_t visible_length(std::span<const Piece> pieces);

// Writes the pieces, then CR LF.
void write_pieces_line(TextWriter& out, Pieces pieces);
void write_pieces_line(TextWriter& out, std::span<const Piece> pieces);

// The pieces as the line holds them: each colour string, then its text.
std::string pieces_text(std::span<const Piece> pieces);

// `count` spaces (none when it is not positive), at most 80.
std::string_view spaces(int count);

// The first line of every bulletin: the system name in parentheses,
// centred in `width` columns of double rule.
void write_system_name_rule(TextWriter& out, const BulletinStyle& style, int width,
                            std::string_view system_name);

// The last line: `credit_offset` rule characters, the parenthesised credit,
// and rule up to `width` columns; an ANSI bulletin then resets its colours.
void write_credit_line(TextWriter& out, const BulletinStyle& style, int width, int credit_offset);
