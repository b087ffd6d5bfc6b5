#include "cleanup/summary_check.h"

#include <set>
#include <string_view>

#include "common/conference_index.h"
#include "common/mail_log.h"
#include "platform/failure.h"
#include "platform/replace_file.h"
#include "platform/text_file.h"

namespace {

// The header block, the kept first line, two summaries of at most 1501
// lines and their markers, the rule line, the first line of today and the
// one after it: a start read this far without its export marker is no
// trimmed log's.
constexpr size_t kMostStartLines = 2 * kConferenceSlots + 16;

bool is_export_marker(std::string_view line) {
  return line == kEndOfExportMarker || line == kEndOfExportMarkerAtEndOfFile;
}

// The summary line as the status program reads it: the conference and the
// total it names, written again in the line's own date and time field, must
// give the line back. A summary line is a function of its conference and
// total and tells them apart (the count holds no separator), so the line
// reads back as what it was written for exactly when this holds.
bool reads_back(std::string_view line, int text_column, Direction direction) {
  const AreaLine area = parse_area_line(direction, line_buffer(line), text_column);
  constexpr int kFirstTextColumn = 11;  // "MM-DD-YY" and two spaces before it
  if (area.name.empty() || text_column < kFirstTextColumn)
    return false;
  const std::string_view date = line.substr(0, 8);
  const std::string_view time = line.substr(9, static_cast<size_t>(text_column - kFirstTextColumn));
  const std::string written = direction == Direction::kImport
                                  ? import_summary_line(date, time, area.name, area.count)
                                  : export_summary_line(date, time, area.name, area.count);
  return written == line;
}

// The temporary log from its first line as far as read_new_log_start looks:
// through the export marker, and through the line after the first dated
// line.
std::vector<std::string> read_start_lines(LineReader& reader) {
  std::vector<std::string> lines;
  size_t first_dated = 0;
  bool dated_seen = false;
  bool marker_seen = false;
  std::string_view line;
  while (lines.size() < kMostStartLines && read_line(reader, line)) {
    lines.emplace_back(line);
    if (!dated_seen && is_dated_line(line_buffer(line))) {
      dated_seen = true;
      first_dated = lines.size() - 1;
    }
    marker_seen = marker_seen || is_export_marker(line);
    if (marker_seen && dated_seen && lines.size() > first_dated + 1)
      break;
  }
  return lines;
}

}  // namespace

NewLogReading read_new_log_start(const std::vector<std::string>& lines, int text_column,
                                 bool first_line_kept) {
  // The status program's starting date and text column.
  size_t first_dated = 0;
  while (first_dated < lines.size() && !is_dated_line(line_buffer(lines[first_dated])))
    ++first_dated;
  if (first_dated + 1 >= lines.size())
    return NewLogReading::kNoStartingDate;
  if (log_text_column(line_buffer(lines[first_dated])) != text_column)
    return NewLogReading::kOtherTextColumn;

  constexpr size_t kHeaderLines = 3;
  if (lines.size() <= kHeaderLines || lines[0] != kLogHeaderLine || !lines[1].empty() ||
      lines[2] != kLogRuleLine) {
    return NewLogReading::kNotATrimmedStart;
  }
  size_t k = kHeaderLines;
  if (first_line_kept) {
    if (first_dated != k)
      return NewLogReading::kNotATrimmedStart;
    ++k;
  }
  // Each summary line reads back in its own direction; the names each
  // direction's summary gives, for the other direction's reading below.
  Direction direction = Direction::kImport;
  std::vector<std::string_view> summaries[2];
  std::set<std::string_view> names[2];
  bool complete = false;
  for (; k < lines.size() && !complete; ++k) {
    const std::string& line = lines[k];
    if (direction == Direction::kImport && line == kEndOfImportMarker) {
      direction = Direction::kExport;
    } else if (direction == Direction::kExport && is_export_marker(line)) {
      complete = true;
    } else if (!reads_back(line, text_column, direction)) {
      return NewLogReading::kSummaryMisread;
    } else {
      const size_t side = direction == Direction::kImport ? 0 : 1;
      summaries[side].push_back(line);
      names[side].insert(parse_area_line(direction, line_buffer(line), text_column).name);
    }
  }
  if (!complete)
    return NewLogReading::kNotATrimmedStart;
  // The status program reads every line in both passes: a summary line must
  // also read as no area line of the other direction, or as one of 0
  // messages of a conference that the other direction's summary names
  // anyway (a line that ran into the next one at a bare CR reads as both).
  for (size_t side = 0; side < 2; ++side) {
    const size_t other = 1 - side;
    const Direction reading = other == 0 ? Direction::kImport : Direction::kExport;
    for (std::string_view line : summaries[side]) {
      const AreaLine area = parse_area_line(reading, line_buffer(line), text_column);
      if (!area.name.empty() && (area.count != 0 || names[other].count(area.name) == 0))
        return NewLogReading::kSummaryMisread;
    }
  }
  return NewLogReading::kAsCounted;
}

Result<bool> new_log_reads_as_counted(FileReplacement& new_log, int text_column,
                                      bool first_line_kept) {
  // What the passes wrote, on the file, then read back from its start.
  if (const Result<void> written = write_through(new_log.writer, {}); !written.ok())
    return written.failure;
  std::vector<std::string> lines;
  {
    LineReader reader;
    if (const Result<void> opened = open_reader(reader, new_log.temp_path); !opened.ok())
      return opened.failure;
    // One character past the line buffer shows a line longer than it.
    limit_line_length(reader, kLineBufferSize + 1);
    lines = read_start_lines(reader);
    (void)close_reader(reader);  // only read: a failed close loses nothing
  }
  return read_new_log_start(lines, text_column, first_line_kept) == NewLogReading::kAsCounted;
}
