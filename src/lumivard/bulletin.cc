#include "lumivard/bulletin.h"

#include <utility>

#include "lumivard/ansi_reader.h"
#include "lumivard/pcb_reader.h"

namespace {

bool is_letter_or_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_rule_character(unsigned char c) {
  return c == '=' || c == '-' || c == 0xCD || c == 0xC4;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void read_cells(CellGrid& grid, std::string_view bytes, BulletinFormat format) {
  switch (colour_codes_of(format)) {
    case ColourCodes::kPcb:
      read_pcb_codes(grid, bytes);
      return;
    case ColourCodes::kAnsi:
      read_ansi_escapes(grid, bytes);
      return;
    case ColourCodes::kNone:
      break;
  }
  for (size_t i = 0; i < bytes.size();)
    i = put_text_byte(grid, bytes, i);
}

Bulletin read_bulletin(std::string name, std::string_view bytes,
                       std::optional<BulletinFormat> format) {
  Bulletin bulletin;
  bulletin.name = std::move(name);
  bulletin.format = format ? *format : detect_format(bytes);
  read_cells(bulletin.grid, bytes, bulletin.format);
  bulletin.months = read_month_totals(bulletin.grid);
  return bulletin;
}

std::string bulletin_heading(const CellGrid& grid) {
  std::string text;
  for (int row = 0; row < row_count(grid); ++row) {
    assign_row_text(grid, row, text);
    const std::string_view heading = trimmed(text);
    if (!heading.empty() && is_letter_or_digit(static_cast<unsigned char>(heading[0])))
      return std::string(heading);
  }
  return {};
}

std::string system_name(const CellGrid& grid) {
  if (row_count(grid) == 0)
    return {};
  const std::string row = row_text(grid, 0);
  const std::string_view text = trimmed(row);
  if (text.empty() || !is_rule_character(static_cast<unsigned char>(text[0])))
    return {};
  const size_t open = text.find('(');
  const size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return {};
  return std::string(text.substr(open + 1, close - open - 1));
}
