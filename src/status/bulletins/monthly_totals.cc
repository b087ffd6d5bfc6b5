#include "status/bulletins/monthly_totals.h"

#include <cctype>
#include <string>

#include "platform/ascii.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace {

using enum ColourSlot;

// The part of a bulletin's totals line that the monthly totals take: far
// more than the lines the bulletin writers produce.
constexpr size_t kTotalsLineLength = 1024;
constexpr size_t kTotalsStemLength = 8;
// The title line is centred on this column.
constexpr int kTitleCentre = 39;
// " Monthly Export and Import Totals" without the network name.
constexpr int kTitleLength = 32;

// The next-to-last line of a bulletin (its month totals line), as far as
// its first kTotalsLineLength bytes, without its leading spaces; empty for a
// bulletin of fewer than two lines. Returns 0, or the DOS code of the
// failure to open the bulletin.
int read_totals_text(std::string_view bulletin_path, std::string& text) {
  LineReader bulletin;
  if (int error = open_for_reading(bulletin, bulletin_path).failure.code)
    return error;
  // Only parsed: a bulletin that is one long line costs no more memory.
  limit_line_length(bulletin, kTotalsLineLength);
  std::string before_last;
  std::string last;
  bool any = false;
  std::string_view line;
  while (read_line(bulletin, line)) {
    if (any)
      before_last = std::move(last);
    last.assign(line);
    any = true;
  }
  (void)close_reader(bulletin);  // read to its end: nothing is lost by a failed close
  const size_t first = before_last.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : before_last.substr(first);
  return 0;
}

// The three heading lines of a new monthly totals file.
void write_totals_heading(TextWriter& out, const BulletinStyle& style, std::string_view system_name,
                          std::string_view network_name) {
  write_system_name_rule(out, style, kFullRuleWidth, system_name);
  const int indent = kTitleCentre - (static_cast<int>(network_name.size()) + kTitleLength) / 2;
  write_text(out, spaces(indent));
  write_pieces_line(out, {{style.colour[White], network_name},
                          {style.colour[Magenta], " Monthly "},
                          {style.colour[Cyan], "Export"},
                          {style.colour[Magenta], " and "},
                          {style.colour[Cyan], "Import"},
                          {style.colour[Magenta], " Totals"}});
  write_pieces_line(out, {{style.colour[Green], style.single_rule}});
}

// Whether the totals file (of `size` bytes) already ends with `record`: a
// run that added the month ended before the fresh log took the old one's
// place, and this run closes the same month again. Each record names its
// month's first and last day, so no other month's record is the same.
// Returns 0, or the DOS code of a failure to look: a file that cannot be
// read is not taken for one without the record, which would add it twice.
int ends_with_record(std::string_view totals_file, int64_t size, std::string_view record,
                     bool& ends_with) {
  ends_with = false;
  const auto length = static_cast<int64_t>(record.size());
  if (size < length)
    return 0;
  LineReader totals;
  if (int error = open_for_reading(totals, totals_file).failure.code)
    return error;
  std::string tail(record.size(), '\0');
  // A failed read is noted under the file's name, for the line on standard
  // error; a file that is shorter now fails as a read would.
  const Result<int64_t> got = read_file_at(totals, tail.data(), tail.size(), size - length);
  (void)close_reader(totals);  // only read: nothing is lost by a failed close
  if (!got.ok())
    return got.failure.code;
  if (got.value != length)
    return kReadFault;
  ends_with = tail == record;
  return 0;
}

// The visible text of a bulletin line: without PCB colour codes ("@X" and
// two hexadecimal digits) and ANSI escape sequences (ESC "[" ... a letter),
// whichever format wrote it.
std::string visible_text(std::string_view line) {
  std::string text;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '@' && i + 3 < line.size() && (line[i + 1] == 'X' || line[i + 1] == 'x') &&
        std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(line[i + 3]))) {
      i += 4;
    } else if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i])))
        ++i;
      ++i;
    } else {
      text += line[i++];
    }
  }
  return text;
}

bool is_date(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789";
  return text.size() == 8 && text[2] == '-' && text[5] == '-' &&
         kDigits.find(text[0]) != std::string_view::npos &&
         kDigits.find(text[1]) != std::string_view::npos &&
         kDigits.find(text[6]) != std::string_view::npos &&
         kDigits.find(text[7]) != std::string_view::npos;
}

}  // namespace

std::string monthly_totals_file_name(std::string_view network_name) {
  std::string stem;
  for (char c : network_name) {
    const char upper = ascii_upper(c);
    if (upper >= 'A' && upper <= 'Z' && stem.size() < kTotalsStemLength)
      stem += upper;
  }
  return (stem.empty() ? std::string("NO_NAME") : stem) + ".TOT";
}

BulletinTotals read_bulletin_totals(std::string_view import_bulletin_path,
                                    std::string_view export_bulletin_path) {
  BulletinTotals totals;
  int error = read_totals_text(import_bulletin_path, totals.texts.import_text);
  if (error == 0)
    error = read_totals_text(export_bulletin_path, totals.texts.export_text);
  // A bulletin that is not there is recorded and the month goes without its
  // record; one that is there but cannot be opened (a broken disk, a lost
  // permission) ends the run before the fresh log replaces the old one, so
  // the next run closes the month and records it.
  if (error != 0) {
    totals.texts = {};
    if (is_not_found(error))
      totals.bulletins_read = false;
    else
      totals.error = error;
  }
  return totals;
}

bool describes_month(std::string_view totals_text, std::string_view start_date) {
  constexpr std::string_view kTotal = "Total Messages ";
  constexpr std::string_view kThrough = " through ";
  const std::string text = visible_text(totals_text);
  const std::string_view view = text;
  if (!view.starts_with(kTotal) || view.size() < kTotal.size() + 8 + kThrough.size())
    return false;
  const std::string_view first = view.substr(kTotal.size(), 8);
  if (!is_date(first) || view.substr(kTotal.size() + 8, kThrough.size()) != kThrough ||
      start_date.size() < 8)
    return false;
  return first.substr(0, 2) == start_date.substr(0, 2) &&
         first.substr(6, 2) == start_date.substr(6, 2);
}

std::string counted_totals_text(const BulletinStyle& style, const MonthTotalsLine& line) {
  return pieces_text(month_totals_pieces(style, line));
}

int append_monthly_totals(const BulletinStyle& style, const MonthlyTotalsHeading& heading,
                          const MonthTotalsTexts& texts) {
  const std::string totals_file = monthly_totals_file_name(heading.network_name);
  TextWriter totals;
  if (int error = append_to_file(totals, totals_file).failure.code)
    return error;
  const Result<int64_t> measured = entry_size(totals_file);
  if (!measured.ok())
    return measured.failure.code;
  const int64_t size = measured.value;
  const std::string record = std::string(style.colour[Magenta]) + "Export: " + texts.export_text +
                             "\r\n" + std::string(style.colour[Cyan]) +
                             "Import: " + texts.import_text + std::string(colour_reset(style)) +
                             "\r\n\r\n";
  bool recorded = false;
  if (int error = ends_with_record(totals_file, size, record, recorded))
    return error;
  if (!recorded) {
    if (size == 0)
      write_totals_heading(totals, style, heading.system_name, heading.network_name);
    write_text(totals, record);
  }
  close_writer(totals);
  // The record is on the disk before the fresh log takes the old one's
  // place.
  return sync_file(totals_file).failure.code;
}
