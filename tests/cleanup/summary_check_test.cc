#include "cleanup/summary_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/mail_log.h"
#include "support/paths.h"

namespace {

using Lines = std::vector<std::string>;

// The start of a trimmed log: the header block, the kept first line when
// there is one, the two summaries with their markers, then `after`.
Lines trimmed_start(const std::string& kept, const Lines& imports, const Lines& exports,
                    const Lines& after, std::string_view export_marker = kEndOfExportMarker) {
  Lines lines = {std::string(kLogHeaderLine), "", std::string(kLogRuleLine)};
  if (!kept.empty())
    lines.push_back(kept);
  lines.insert(lines.end(), imports.begin(), imports.end());
  lines.emplace_back(kEndOfImportMarker);
  lines.insert(lines.end(), exports.begin(), exports.end());
  lines.emplace_back(export_marker);
  lines.insert(lines.end(), after.begin(), after.end());
  return lines;
}

const std::string kRule(kLogRuleLine);
const std::string kKept = "08-14-95 23:59:10 Scanning for mail";
const Lines kToday = {kRule, "08-15-95 00:12:40 Tossing mail", "08-15-95 00:12:41 Area X ... 1"};

std::string import_line(const std::string& name, int32_t total) {
  return import_summary_line("08-14-95", "23:59:10", name, total);
}
std::string export_line(const std::string& name, int32_t total) {
  return export_summary_line("08-14-95", "23:59:10", name, total);
}

struct Case {
  const char* what;
  Lines lines;
  int text_column;
  bool first_line_kept;
  NewLogReading reading;
};

TEST(SummaryCheckTest, TheNewLogReadsAsTheOldOneOrNot) {
  const std::string long_time(170, '9');
  const Case cases[] = {
      {"kept first line, both summaries, today",
       trimmed_start(kKept, {import_line("alpha", 2), import_line("BETA", 3)},
                     {export_line("alpha", 0), export_line("BETA", 5)}, kToday),
       19, true, NewLogReading::kAsCounted},
      {"a summary line as the first dated line",
       trimmed_start("", {import_line("alpha", 2)}, {export_line("alpha", 0)}, kToday), 19, false,
       NewLogReading::kAsCounted},
      {"the end-of-file form, nothing after its marker but the rule line",
       trimmed_start("", {import_line("alpha", 2)}, {export_line("alpha", -1)}, {kRule},
                     kEndOfExportMarkerAtEndOfFile),
       19, false, NewLogReading::kAsCounted},
      {"eight characters of count, signed or not",
       trimmed_start(kKept, {import_line("BIG", 99999999)}, {export_line("BIG", -1234567)}, kToday),
       19, true, NewLogReading::kAsCounted},
      {"empty summaries, today's first line as the first dated line",
       trimmed_start("", {}, {}, kToday), 19, false, NewLogReading::kAsCounted},
      {"in another layout",
       trimmed_start("", {import_summary_line("08-14-95", "3:59", "X Y", 7)},
                     {export_summary_line("08-14-95", "3:59", "X Y", 1)}, {kRule}),
       15, false, NewLogReading::kAsCounted},

      // Totals the parsers cut to eight characters.
      {"a nine-digit import total",
       trimmed_start(kKept, {import_line("BIG", 123456789)}, {export_line("BIG", 0)}, kToday), 19,
       true, NewLogReading::kSummaryMisread},
      {"a nine-digit export total",
       trimmed_start(kKept, {}, {export_line("BIG", 100000000)}, kToday), 19, true,
       NewLogReading::kSummaryMisread},
      {"eight digits and a minus sign",
       trimmed_start(kKept, {import_line("BIG", -12345678)}, {export_line("BIG", 0)}, kToday), 19,
       true, NewLogReading::kSummaryMisread},
      // An import name with a colon: the export parser ends the name there.
      {"a name the export parser splits",
       trimmed_start(kKept, {import_line("A:B", 1)}, {export_line("A:B", 0)}, kToday), 19, true,
       NewLogReading::kSummaryMisread},
      // The status program reads every line in both passes. A line of the
      // old log that ran into the next one at a bare CR gave an export name
      // holding an import line: its summary reads as 242 imports.
      {"an export summary line that reads as imports",
       trimmed_start(kKept, {}, {export_line("Alpha ... 242 messages\r0", 0)}, kToday), 19, true,
       NewLogReading::kSummaryMisread},
      {"an import summary line that reads as exports",
       trimmed_start(kKept, {import_line("Q: 7 messages", 5)}, {export_line("Q", 1)}, kToday), 19,
       true, NewLogReading::kSummaryMisread},
      {"one that reads as 0 exports of a conference the export summary names",
       trimmed_start(kKept, {import_line("Q: 0", 5)}, {export_line("Q", 1)}, kToday), 19, true,
       NewLogReading::kAsCounted},
      {"one that reads as 0 exports of a conference the export summary does not name",
       trimmed_start(kKept, {import_line("Q: 0", 5)}, {export_line("R", 1)}, kToday), 19, true,
       NewLogReading::kSummaryMisread},
      {"a summary line in another column",
       trimmed_start(kKept, {import_summary_line("08-14-95", "23:59", "X", 1)}, {}, kToday), 19,
       true, NewLogReading::kSummaryMisread},
      // " message" stands past the line buffer's 200 characters.
      {"a summary line longer than the line buffer",
       trimmed_start("",
                     {import_summary_line("08-14-95", long_time, "ABCDEFGHIJKLMNOPQRSTUVWX", 5)},
                     {}, {kRule}),
       181, false, NewLogReading::kSummaryMisread},

      {"today's first line in another layout",
       trimmed_start("", {}, {}, {kRule, "08-15-95 00:12 Tossing mail", "08-15-95 00:12 Area X"}),
       19, false, NewLogReading::kOtherTextColumn},
      // Without a text column nothing is counted, before the trim or after.
      {"a kept first line without a text column",
       trimmed_start("08-14-95 Scanning", {}, {}, kToday), 0, true, NewLogReading::kAsCounted},
      {"no kept line, no text column, today's with one", trimmed_start("", {}, {}, kToday), 0,
       false, NewLogReading::kOtherTextColumn},
      {"no dated line at all", trimmed_start("", {}, {}, {kRule}, kEndOfExportMarkerAtEndOfFile),
       19, false, NewLogReading::kNoStartingDate},
      {"the only dated line is the last line",
       trimmed_start("", {}, {}, {kRule, "08-15-95 00:12:40 Area X ... 3 messages"}), 19, false,
       NewLogReading::kNoStartingDate},

      {"no export marker",
       {std::string(kLogHeaderLine), "", kRule, kKept, std::string(kEndOfImportMarker),
        export_line("alpha", 2)},
       19,
       true,
       NewLogReading::kNotATrimmedStart},
      {"no header block",
       {kKept, std::string(kEndOfImportMarker), std::string(kEndOfExportMarker)},
       19,
       true,
       NewLogReading::kNotATrimmedStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_new_log_start(c.lines, c.text_column, c.first_line_kept), c.reading);
  }
}

}  // namespace

namespace {

// A file of `bytes` in a directory of its own, open for reading.
class CountFile {
 public:
  explicit CountFile(const std::string& bytes) {
    dir_ = make_temp_dir("count-check");
    const std::filesystem::path path = dir_ / "log";
    std::ofstream(path, std::ios::binary) << bytes;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_ = static_cast<int64_t>(bytes.size());
  }
  ~CountFile() {
    ::close(fd_);
    std::filesystem::remove_all(dir_);
  }
  // The file from its first dated line to its end, at column 19.
  LogStretch stretch() const {
    return {fd_, first_dated_line_offset(fd_, size_), size_, 19, "08-01-95"};
  }

 private:
  std::filesystem::path dir_;
  int fd_ = -1;
  int64_t size_ = 0;
};

std::string lines_of(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

Lines header() {
  return {std::string(kLogHeaderLine), "", std::string(kLogRuleLine)};
}

Lines joined(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The status program's own count of the old days and of the new log's
// start in their place: the same conferences with the same counts in both
// directions, the Export pass's table holding the Import pass's names.
TEST(CountCheckTest, TheNewStartCountsAsTheOldDaysOrNot) {
  const Lines old_days = {
      "08-01-95 10:00:00 Tossing mail", "08-01-95 10:00:01 Area alpha ... 2 messages",
      "08-03-95 10:00:02 Area BETA ... 3 messages", "08-14-95 10:00:03 Area BETA: 5 message(s)",
      "08-14-95 10:00:04 Area GAMMA ... 0 messages"};
  const Lines summary = {import_summary_line("08-01-95", "10:00:00", "alpha", 2),
                         import_summary_line("08-01-95", "10:00:00", "BETA", 3),
                         import_summary_line("08-01-95", "10:00:00", "GAMMA", 0),
                         std::string(kEndOfImportMarker),
                         export_summary_line("08-14-95", "10:00:00", "alpha", 0),
                         export_summary_line("08-14-95", "10:00:00", "BETA", 5),
                         export_summary_line("08-14-95", "10:00:00", "GAMMA", 0),
                         std::string(kEndOfExportMarker)};
  struct Case {
    const char* what;
    Lines old_lines;
    Lines new_lines;
    bool to_the_end;
    CountComparison comparison;
  };
  const std::string joined_line =
      "08-01-95 10:00:01 Area Alpha ... 242 messages\r08-01-95 10:00:02 Area BETA: 5 message(s)";
  Lines big_counts = {"08-01-95 10:00:00 Tossing mail"};
  for (int k = 0; k < 22; ++k)
    big_counts.push_back("08-01-95 10:00:01 Area BIG ... 99999999 messages");
  const Case cases[] = {
      {"the summary of the old days", old_days, joined(header(), summary), false,
       CountComparison::kSame},
      {"a conference of no messages dropped", old_days,
       joined(header(), {summary[0], summary[1], summary[3], summary[4], summary[5], summary[7]}),
       false, CountComparison::kDifferent},
      {"a total changed", old_days,
       joined(header(), {summary[0], import_summary_line("08-01-95", "10:00:00", "BETA", 4),
                         summary[2], summary[3], summary[4], summary[5], summary[6], summary[7]}),
       false, CountComparison::kDifferent},
      // A line that ran into the next at a bare CR: its export name holds an
      // import line, which the status program reads in the new log as well.
      {"an export summary line that reads as imports",
       {"08-01-95 10:00:00 Tossing mail", joined_line},
       joined(header(),
              {import_summary_line("08-01-95", "10:00:00", "Alpha", 242),
               std::string(kEndOfImportMarker),
               export_summary_line("08-01-95", "10:00:00", "Alpha", 0),
               export_summary_line("08-01-95", "10:00:00", "Alpha ... 242 messages\r0", 0),
               std::string(kEndOfExportMarker)}),
       false,
       CountComparison::kDifferent},
      // The period runs through the last old day only where no line of
      // today follows.
      {"a summary dated otherwise, today's lines after it", old_days,
       joined(header(), {summary[0], summary[1], summary[2], summary[3],
                         export_summary_line("08-13-95", "10:00:00", "alpha", 0),
                         export_summary_line("08-13-95", "10:00:00", "BETA", 5),
                         export_summary_line("08-13-95", "10:00:00", "GAMMA", 0), summary[7]}),
       false, CountComparison::kSame},
      {"the same at the end of the log", old_days,
       joined(header(), {summary[0], summary[1], summary[2], summary[3],
                         export_summary_line("08-13-95", "10:00:00", "alpha", 0),
                         export_summary_line("08-13-95", "10:00:00", "BETA", 5),
                         export_summary_line("08-13-95", "10:00:00", "GAMMA", 0), summary[7]}),
       true, CountComparison::kDifferent},
      {"counts past 32 bits", big_counts, joined(header(), summary), false,
       CountComparison::kNotComparable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CountFile old_log(lines_of(c.old_lines));
    const CountFile new_log(lines_of(c.new_lines));
    EXPECT_EQ(compare_counts(old_log.stretch(), new_log.stretch(), "08-15-95", c.to_the_end, 2),
              c.comparison);
  }
}

}  // namespace
