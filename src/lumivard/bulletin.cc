/*
 * Turns a bulletin's bytes into a grid of cells with the reader its colour codes call for, and
 * finds the heading and system name in the text of its rows. read_bulletin takes a whole file at
 * once. A caller with blocks keeps one CodeReader across its read_block calls, and can pass
 * finished rows to note_row, from the top down, to collect the same kind of facts.
 */
#include "lumivard/bulletin.h"

#include <utility>

#include "lumivard/ansi_reader.h"
#include "lumivard/pcb_reader.h"

namespace {

bool is_letter_or_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The parameter is unsigned because 0xCD and 0xC4 would be negative in a signed char and never
// match.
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

CodeReader code_reader(BulletinFormat format) {
  return {colour_codes_of(format), Rendition{}};
}

// Returns how many bytes were taken. Without at_end this can be fewer than given, and the rest
// must come again at the front of the next block.
size_t read_block(CodeReader& reader, CellGrid& grid, std::string_view bytes, bool at_end) {
  switch (reader.codes) {
    case ColourCodes::kPcb:
      return read_pcb_block(grid, bytes, at_end);
    case ColourCodes::kAnsi:
      return read_ansi_block(grid, reader.rendition, bytes, at_end);
    case ColourCodes::kNone:
      break;
  }
  size_t i = 0;
  while (i < bytes.size() && (at_end || !text_byte_waits(bytes, i)))
    i = put_text_byte(grid, bytes, i);
  return i;
}

void read_cells(CellGrid& grid, std::string_view bytes, BulletinFormat format) {
  CodeReader reader = code_reader(format);
  // The ANSI reader changes the grid's attribute only at an "m" sequence, so the starting one has
  // to be set here.
  grid.attr = attribute_of(reader.rendition);
  (void)read_block(reader, grid, bytes, true);  // the last block: every byte is read
}

void note_row(FileFacts& facts, std::string_view text) {
  // Only the first row can name the system, so the count goes up after this test.
  if (facts.rows == 0)
    facts.system = system_name_of_row(text);
  if (facts.heading.empty())
    facts.heading = heading_of_row(text);
  read_totals_row(facts.totals, text);
  ++facts.rows;
}

bool is_bulletin(const FileFacts& facts) {
  return !facts.system.empty();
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

// The result is a view into `text` and lasts no longer than its characters do.
std::string_view heading_of_row(std::string_view text) {
  const std::string_view heading = trimmed(text);
  if (!heading.empty() && is_letter_or_digit(static_cast<unsigned char>(heading[0])))
    return heading;
  return {};
}

std::string_view system_name_of_row(std::string_view row) {
  const std::string_view text = trimmed(row);
  if (text.empty() || !is_rule_character(static_cast<unsigned char>(text[0])))
    return {};
  // The first "(" pairs with the last ")", so inner brackets stay in the name: "== (A (B)) =="
  // gives "A (B)".
  const size_t open = text.find('(');
  const size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return {};
  return text.substr(open + 1, close - open - 1);
}

std::string bulletin_heading(const CellGrid& grid) {
  std::string text;
  for (int row = 0; row < row_count(grid); ++row) {
    assign_row_text(grid, row, text);
    const std::string_view heading = heading_of_row(text);
    // Copied, as the view points into the local row buffer.
    if (!heading.empty())
      return std::string(heading);
  }
  return {};
}

std::string system_name(const CellGrid& grid) {
  if (row_count(grid) == 0)
    return {};
  return std::string(system_name_of_row(row_text(grid, 0)));
}
