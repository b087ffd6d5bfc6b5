#include "status/bulletins/monthly_totals.h"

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
  if (int error = open_for_reading(bulletin, bulletin_path))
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
  close_reader(bulletin);  // read to its end: nothing is lost by a failed close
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

// True when the totals file (of `size` bytes) already ends with `record`:
// a run that added the month ended before the fresh log took the old one's
// place, and this run closes the same month again. Each record names its
// month's first and last day, so no other month's record is the same.
bool ends_with_record(std::string_view totals_file, int64_t size, std::string_view record) {
  const auto length = static_cast<int64_t>(record.size());
  if (size < length)
    return false;
  LineReader totals;
  if (open_for_reading(totals, totals_file) != 0)
    return false;
  std::string tail(record.size(), '\0');
  const int64_t got = read_at(reader_descriptor(totals), tail.data(), tail.size(), size - length);
  close_reader(totals);
  return got == length && tail == record;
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

MonthlyTotalsOutcome add_monthly_totals(const BulletinStyle& style, const MonthlyTotalsText& text) {
  std::string import_text;
  std::string export_text;
  int error = read_totals_text(text.import_bulletin_path, import_text);
  if (error == 0)
    error = read_totals_text(text.export_bulletin_path, export_text);
  // A bulletin that is not there is recorded and the month goes without its
  // record; one that is there but cannot be opened (a broken disk, a lost
  // permission) ends the run before the fresh log replaces the old one, so
  // the next run closes the month and records it.
  if (error != 0)
    return is_not_found(error) ? MonthlyTotalsOutcome{false, 0} : MonthlyTotalsOutcome{true, error};
  const std::string totals_file = monthly_totals_file_name(text.network_name);
  TextWriter totals;
  if (int error = append_to_file(totals, totals_file))
    return {true, error};
  int size_error = 0;
  const int64_t size = entry_size(totals_file, &size_error);
  if (size_error != 0)
    return {true, size_error};
  const std::string record = std::string(style.colour[Magenta]) + "Export: " + export_text +
                             "\r\n" + std::string(style.colour[Cyan]) + "Import: " + import_text +
                             std::string(colour_reset(style)) + "\r\n\r\n";
  if (ends_with_record(totals_file, size, record)) {
    close_writer(totals);
    return {true, sync_file(totals_file)};
  }
  if (size == 0)
    write_totals_heading(totals, style, text.system_name, text.network_name);
  write_text(totals, record);
  close_writer(totals);
  // The record is on the disk before the fresh log takes the old one's
  // place.
  return {true, sync_file(totals_file)};
}
