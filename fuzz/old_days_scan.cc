// Fuzz target: the clean-up's old-days scan against the line-by-line trim.
// The first byte picks the threads (1 to 8) and the day that is today; the
// rest is the mail log. When the scan, in up to that many ranges, says its
// counts are exact and fit the table, the trim that reads the log line by
// line trims it, and its summaries hold the same counts per conference and
// direction: the Import summary in the new log, the Export counts in the
// table it leaves.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "cleanup/old_days_scan.h"
#include "cleanup/trim.h"
#include "common/console.h"
#include "common/mail_log.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace {

using fuzz::require;
using Counts = std::map<std::string, int64_t, std::less<>>;

struct Start {
  bool found = false;
  std::string date;
  int text_column = 0;
  bool kept = false;  // the first dated line stays in the new log, uncounted
  AreaLine areas[2];  // its area lines, counted when it is not kept
  std::string line;
  int64_t next = 0;  // where the line after it begins
};

// The old log's first dated line, found as the trim finds it.
Start starting_date(const char* path) {
  Start start;
  LineReader reader;
  require(open_for_reading(reader, path).ok());
  std::string_view line;
  int32_t lines = 0;
  if (find_starting_date(reader, line, lines)) {
    start.found = true;
    start.line.assign(line_buffer(line));
    const FirstLineLayout layout = first_line_layout(start.line);
    start.date.assign(layout.date);
    start.text_column = layout.text_column;
    start.kept = start.line.find("Tossing") == std::string::npos;
    start.areas[0] = parse_import_area_line(start.line, start.text_column);
    start.areas[1] = parse_export_area_line(start.line, start.text_column);
    start.next = next_offset(reader);
  }
  (void)close_reader(reader);  // only read: the start is found either way
  return start;
}

// The counts of one direction that the line-by-line trim must reach.
Counts expected_counts(const OldDays& old_days, const Start& start, size_t side) {
  Counts counts;
  for (const ConferenceTally& tally : old_days.tallies[side])
    counts[tally.name] += tally.month_count;
  if (!start.kept && !start.areas[side].name.empty())
    counts[std::string(start.areas[side].name)] += start.areas[side].count;
  return counts;
}

bool fits_32_bits(const Counts& counts) {
  for (const auto& [name, count] : counts) {
    if (count > INT32_MAX || count < INT32_MIN)
      return false;
  }
  return true;
}

// The Import summary of the trimmed log: the lines after the header block
// (and the kept first line) up to the end-of-import marker.
Counts import_summary(const std::string& log, const Start& start) {
  Counts counts;
  size_t at = 0;
  int skip = kLogHeaderLines + (start.kept ? 1 : 0);
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    require(end != std::string::npos);
    std::string_view line = std::string_view(log).substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    at = end + 1;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (line == kEndOfImportMarker)
      return counts;
    const AreaLine area = parse_import_area_line(line_buffer(line), start.text_column);
    require(!area.name.empty());
    counts[std::string(area.name)] += area.count;
  }
  require(false);  // no end-of-import marker
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int threads = 1 + data[0] % 8;
  const std::string_view today = fuzz::kTodays[(data[0] >> 3) % std::size(fuzz::kTodays)];
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  const fuzz::InScratchDir here;
  fuzz::empty_scratch_dir();
  fuzz::write_file(dir / "HALDO.LOG", log);

  const Start start = starting_date("HALDO.LOG");
  if (!start.found || start.date == today)
    return 0;
  const int fd = ::open("HALDO.LOG", O_RDONLY | O_CLOEXEC);
  require(fd >= 0);
  const int64_t end = last_line_end(fd, start.next, static_cast<int64_t>(log.size()));
  require(end >= start.next && end <= static_cast<int64_t>(log.size()));
  OldDays old_days;
  if (end > start.next)
    old_days = scan_old_days(fd, start.next, end, {start.text_column, today, start.date}, threads);
  ::close(fd);
  if (end <= start.next || !old_days.exact || !old_days_fit_the_table(old_days))
    return 0;  // the passes read the old days line by line in the program too
  require(old_days.today_offset < 0 || old_days.found_today);
  // Without today, the passes go on past what was scanned: a last line
  // without its line end is theirs alone.
  if (!old_days.found_today && end != static_cast<int64_t>(log.size()))
    return 0;
  const Counts imports = expected_counts(old_days, start, 0);
  const Counts exports = expected_counts(old_days, start, 1);
  if (!fits_32_bits(imports) || !fits_32_bits(exports))
    return 0;

  Console console = Console{};
  fuzz::open_colour_console(console);
  auto trim = std::make_unique<Trim>();
  auto files = std::make_unique<TrimFiles>();
  require(open_for_reading(trim->log, "HALDO.LOG").ok());
  require(begin_replacement(files->new_log, "HALDO.LOG", "LOG.$$$", TargetCheck::kAtCommit).ok());
  TrimOutcome outcome = TrimOutcome::kLeftAsItIs;
  const int code = run_to_end([&] {
    outcome = trim_log(*trim, *files, {console, 3, today, kReadLineByLine}, "HALDO.LOG");
  });
  require(code == 0);
  if (outcome == TrimOutcome::kLayoutNotUnderstood)
    return 0;  // the new log would not read as the old: the trim refuses it
  require(outcome == TrimOutcome::kTrimmed);

  // The Export counts, as the table holds them after the Export pass; the
  // Import summary names every conference met in the Import pass.
  Counts table_exports;
  for (int slot = 1; slot <= trim->table.highest_slot; ++slot) {
    const size_t at = static_cast<size_t>(slot);
    table_exports[trim->table.name[at]] = trim->table.pass_count[at];
  }
  for (const auto& [name, count] : exports)
    require(table_exports.count(name) == 1 && table_exports.at(name) == count);
  for (const auto& [name, count] : table_exports)
    require(exports.count(name) == 1 ? exports.at(name) == count
                                     : count == 0 && imports.count(name) == 1);
  require(finish_carrying(files->replaced_log).ok());
  files.reset();
  trim.reset();
  require(import_summary(fuzz::read_file(dir / "HALDO.LOG"), start) == imports);
  return 0;
}
