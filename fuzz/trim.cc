// Fuzz target: the clean-up's trim of an arbitrary log. The first byte
// picks the day that is today; the rest is the mail log. Every trim ends in
// one of its outcomes or with a documented exit code; only a trimmed log
// changes, its lines are counted as the file holds them and it ends with
// today's lines as they were; the status program, counting with its own
// code, shows in its bulletins of the trimmed log what it showed of the old
// one; no temporary log is left after the exit handler.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cleanup/run_records.h"
#include "cleanup/trim.h"
#include "common/console.h"
#include "common/mail_log.h"
#include "common/range_scan.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

namespace {

using fuzz::require;

// Where today's lines begin in `log`: the first line, after the first dated
// line, whose date is today; npos when there is none.
size_t first_line_of_today(std::string_view log, std::string_view today) {
  bool dated_line_seen = false;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string_view::npos)
      end = log.size();
    const std::string_view line = line_buffer(log.substr(at, end - at));
    if (is_dated_line(line)) {
      if (dated_line_seen && line_date(line) == today)
        return at;
      dated_line_seen = true;
    }
    at = end + 1;
  }
  return std::string_view::npos;
}

std::string dos_line_ends(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      out += '\r';
    out += text[i];
  }
  return out;
}

// What the status program counts of the log at `path`, from its first
// dated line on, as a run on `today` reads it; not exact when it has none.
BothDirections status_count(const fuzz::fs::path& path, std::string_view today) {
  const std::string bytes = fuzz::read_file(path);
  BothDirections count;
  count.exact = false;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos)
      end = bytes.size();
    std::string_view line = std::string_view(bytes).substr(at, end - at);
    if (!line.empty() && line.back() == '\r' && end < bytes.size())
      line.remove_suffix(1);
    line = line_buffer(line);
    if (is_dated_line(line)) {
      const std::string start_date(line_date(line));
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      require(fd >= 0);
      count = scan_ranges(fd, static_cast<int64_t>(at), static_cast<int64_t>(bytes.size()),
                          {log_text_column(line), today, start_date}, 1);
      ::close(fd);
      return count;
    }
    at = end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const std::string_view today = fuzz::kTodays[data[0] % std::size(fuzz::kTodays)];
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  const fuzz::InScratchDir here;
  fuzz::empty_scratch_dir();
  fuzz::write_file(dir / "HALDO.LOG", log);

  const int descriptors = fuzz::open_descriptors();
  auto records = std::make_unique<CleanupRecords>();
  fuzz::open_colour_console(records->console);
  records->run_date = today;
  records->run_time_hms = "10:00:00";
  records->log_path = "HALDO.LOG";
  auto trim = std::make_unique<Trim>();
  require(open_for_reading(trim->log, "HALDO.LOG").ok());
  require(
      begin_replacement(records->log_files.new_log, "HALDO.LOG", "LOG.$$$", TargetCheck::kAtCommit)
          .ok());
  TrimOutcome outcome = TrimOutcome::kLeftAsItIs;
  int code = run_to_end([&] {
    outcome = trim_log(*trim, records->log_files, {records->console, 3, today, 1}, "HALDO.LOG");
  });
  // A failed call ends the run with its code, as the driver ends it.
  if (code == 0 && outcome == TrimOutcome::kFailed)
    code = trim->failure;
  code = cleanup_exit_handler(*records, code);
  const int64_t new_lines = trim->new_lines;
  trim.reset();
  records.reset();

  require(fuzz::open_descriptors() == descriptors);
  require(fuzz::documented_code(code));
  require(!fuzz::holds_left_overs(dir));
  const std::string after = fuzz::read_file(dir / "HALDO.LOG");
  if (code != 0 || outcome != TrimOutcome::kTrimmed) {
    require(after == log);
    return 0;
  }
  require(new_lines == std::count(after.begin(), after.end(), '\n'));
  // The status program counts the trimmed log as it counted the old one,
  // where it counts both in one read (not where a table fills, a count
  // passes 32 bits or a month turns).
  fuzz::write_file(dir / "OLD.LOG", log);
  const BothDirections old_count = status_count(dir / "OLD.LOG", today);
  const BothDirections new_count = status_count(dir / "HALDO.LOG", today);
  if (old_count.exact && new_count.exact && fits_the_table(old_count) && fits_the_table(new_count))
    require(counts_alike(old_count, new_count));
  // Today's lines are copied whole, as the line reader reads them: a LF
  // without a CR before it becomes CR LF, and a last line without its line
  // end is copied as it is, with one (a CR it ends in being its start), or
  // not yet.
  if (log.find('\x1a') == std::string_view::npos) {
    const size_t today_at = first_line_of_today(log, today);
    if (today_at != std::string_view::npos) {
      const std::string_view todays_lines = log.substr(today_at);
      const size_t whole_end = todays_lines.rfind('\n') + 1;  // 0 when none
      const std::string whole = dos_line_ends(todays_lines.substr(0, whole_end));
      const std::string rest(todays_lines.substr(whole_end));
      const std::string line_end = rest.ends_with('\r') ? "\n" : "\r\n";
      require(after.ends_with(whole + rest) || after.ends_with(whole + rest + line_end) ||
              after.ends_with(whole));
    }
  }
  return 0;
}
