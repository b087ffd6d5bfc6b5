/*
 * Runs a table of cases through read_new_log_start, which judges from the first lines of a trimmed
 * log whether its summaries still read back as the totals they were written from. The helpers
 * build those lines in memory: import_line and export_line make the summary lines, and
 * trimmed_start sets them between the header block and today's lines. Each case adds the text
 * column, the flag for a kept first line and the verdict expected. The rows share only constants,
 * so their order has no effect on the results.
 */
#include "cleanup/summary_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mail_log.h"

namespace {

using Lines = std::vector<std::string>;

// The start of a trimmed log: the header block, the kept first line when
// there is one, the two summaries with their markers, then `after`.
Lines trimmed_start(const std::string& kept, const Lines& imports, const Lines& exports,
                    const Lines& after, std::string_view export_marker = kEndOfExportMarker) {
  Lines lines = {std::string(kLogHeaderLine), "", std::string(kLogRuleLine)};
  // An empty `kept` adds no line at all, not a blank one, so the first summary line follows the
  // rule line directly and can be the first dated line.
  if (!kept.empty())
    lines.push_back(kept);
  lines.insert(lines.end(), imports.begin(), imports.end());
  lines.emplace_back(kEndOfImportMarker);
  lines.insert(lines.end(), exports.begin(), exports.end());
  // The caller picks the marker to suit `after`: the end-of-file form goes with a log that has no
  // lines of today.
  lines.emplace_back(export_marker);
  // `after` brings its own leading rule line, as none is added here.
  lines.insert(lines.end(), after.begin(), after.end());
  return lines;
}

const std::string kRule(kLogRuleLine);
const std::string kKept = "08-14-95 23:59:10 Scanning for mail";
// Two dated lines are needed: with empty summaries the first of them is the log's first dated
// line, and a dated line that is also the last line gives no starting date. kRule has to be
// defined above, since it is copied here during initialisation.
const Lines kToday = {kRule, "08-15-95 00:12:40 Tossing mail", "08-15-95 00:12:41 Area X ... 1"};

// The date, blank, time and blank take 8 + 1 + 8 + 1 = 18 characters, so the text starts in column
// 19, the same as in kKept and kToday.
std::string import_line(const std::string& name, int32_t total) {
  return import_summary_line("08-14-95", "23:59:10", name, total);
}
std::string export_line(const std::string& name, int32_t total) {
  return export_summary_line("08-14-95", "23:59:10", name, total);
}

struct Case {
  const char* what;
  Lines lines;
  // Counted from 1: 19 after a time like 23:59:10, 15 after 3:59, and 0 when there is no text
  // column.
  int text_column;
  // Set by hand in each row, so it must agree with whether `lines` holds a kept line.
  bool first_line_kept;
  NewLogReading reading;
};

// The limit on a total is in characters, not digits: 99999999 and -1234567 have eight and pass,
// 123456789 and -12345678 have nine and are misread. An import line for "Q: 0" also reads as 0
// exports of Q. That changes nothing while the export summary names Q, but when it names only R, Q
// becomes a conference too many.
TEST(SummaryCheckTest, TheNewLogReadsAsTheOldOneOrNot) {
  // With 170 characters of time the text starts in column 181, so 180 characters and the 24 of the
  // name already pass 200 before the count is reached.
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
    // Names the row in a failure message, as all rows fail at the same EXPECT_EQ; that check does
    // not stop the loop, so the rows after a failure still run.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_new_log_start(c.lines, c.text_column, c.first_line_kept), c.reading);
  }
}

}  // namespace
