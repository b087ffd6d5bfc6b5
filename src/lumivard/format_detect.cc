/*
 * Matches keywords and raw bytes to display formats. Detection makes two separate tests over the
 * bytes, which colour code comes first and whether a line character occurs anywhere, and combines
 * the answers into one of the six formats. The keyword functions share one table, searched in one
 * direction and indexed in the other.
 */
#include "lumivard/format_detect.h"

#include <array>

#include "platform/ascii.h"

namespace {

struct FormatName {
  BulletinFormat format;
  std::string_view keyword;
};

// The rows stand in the order of the enum's values, because keyword_of uses the value as an index:
// kAnsi is 2 and finds the third row.
constexpr std::array<FormatName, 6> kFormats = {{
    {BulletinFormat::kPcb, "PCB"},
    {BulletinFormat::kPcb2, "PCB2"},
    {BulletinFormat::kAnsi, "ANSI"},
    {BulletinFormat::kAnsi2, "ANSI2"},
    {BulletinFormat::kAscii, "ASCII"},
    {BulletinFormat::kAscii2, "ASCII2"},
}};

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The colour codes of the first code in the bytes.
ColourCodes first_code(std::string_view bytes) {
  // Comparing i + 1 with the size, not i with size - 1, keeps empty input from wrapping round.
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '@' && bytes[i + 1] == 'X' && i + 3 < bytes.size() &&
        is_hex_digit(bytes[i + 2]) && is_hex_digit(bytes[i + 3]))
      return ColourCodes::kPcb;
    if (bytes[i] == '\x1b' && bytes[i + 1] == '[')
      return ColourCodes::kAnsi;
  }
  return ColourCodes::kNone;
}

bool has_line_characters(std::string_view bytes) {
  return bytes.find_first_of("\xC4\xCD") != std::string_view::npos;
}

}  // namespace

std::optional<BulletinFormat> format_of_keyword(std::string_view keyword) {
  for (const FormatName& name : kFormats) {
    if (equal_ignoring_case(keyword, name.keyword))
      return name.format;
  }
  return std::nullopt;
}

std::string_view keyword_of(BulletinFormat format) {
  return kFormats[static_cast<size_t>(format)].keyword;
}

ColourCodes colour_codes_of(BulletinFormat format) {
  switch (format) {
    case BulletinFormat::kPcb:
    case BulletinFormat::kPcb2:
      return ColourCodes::kPcb;
    case BulletinFormat::kAnsi:
    case BulletinFormat::kAnsi2:
      return ColourCodes::kAnsi;
    case BulletinFormat::kAscii:
    case BulletinFormat::kAscii2:
      break;
  }
  return ColourCodes::kNone;
}

BulletinFormat detect_format(std::string_view bytes) {
  const bool lines = has_line_characters(bytes);
  switch (first_code(bytes)) {
    case ColourCodes::kPcb:
      return lines ? BulletinFormat::kPcb : BulletinFormat::kPcb2;
    case ColourCodes::kAnsi:
      // The 2 has the opposite sense here: lines give ANSI2, while with @X codes lines give plain
      // PCB.
      return lines ? BulletinFormat::kAnsi2 : BulletinFormat::kAnsi;
    case ColourCodes::kNone:
      break;
  }
  return lines ? BulletinFormat::kAscii2 : BulletinFormat::kAscii;
}
