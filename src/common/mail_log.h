// The mail log's line forms: dated lines, the text column, the import and
// export area-line parsers, the log header block and the lines the clean-up
// program writes. Columns count from 1; the parsers look at the line buffer
// (the first 200 characters of a line). The tosser writes lines like these:
//
//            1         2         3         4         5
//   1234567890123456789012345678901234567890123456789012345
//   01-05-94 13:07:40 Tossing mail
//   01-05-94 13:07:55 Area GENERAL ... 12 messages
//   01-05-94 13:09:02 Area GENERAL: 7 message(s)
//
// A dated line has "-" in columns 3 and 6: the date MM-DD-YY in columns 1-8,
// the time HH:MM:SS in 10-17, the text from column 19 (the text column). An
// import area line holds "Area ", the conference, " ... ", the count and
// " message" from the text column on; an export area line the conference,
// ":" and one blank before the count. A fresh or trimmed log begins with
// the header block:
//
//   ──────────────────────────────[ HALDO LOG FILE ]───────────────────────────────
//   (an empty line)
//   ───────────────────────────────────────────────────────────────────────────────
//
// (79 characters of line 0xC4 each). The clean-up program writes, in place of
// the days before today, summary lines and markers:
//
//   08-14-95 23:59:10 Area alpha ... 2 message(s)
//   ******** End Of New Import Data ********
//   08-14-95 23:59:10 Area alpha: 0 message(s)
//   ******** End Of New Export Data ********
//
// and, when the log holds no line of today, the end-of-file forms:
//
//   ********* End Of New Export Data ********
//   **** Pellidor found End-Of-File before current date or rollover ****
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

// Equal texts, compared byte by byte in place: the fields of a log line are a
// few bytes long, shorter than the set-up of a library compare, and the
// scanner compares several of them on every line.
inline bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

// "-" in columns 3 and 6.
bool is_dated_line(std::string_view line);

// Columns 1-8 (the date), or fewer when the line is shorter.
std::string_view line_date(std::string_view line);

// The log's text column, taken from its first dated line by both programs:
// the column after the first space at or after column 10, 0 when there is
// none. Both read every area line at this column.
int log_text_column(std::string_view first_dated_line);

// What the clean-up program takes from the old log's first dated line for
// its summary lines. The date is columns 1-8; the time field runs from
// column 10 up to the space before the text column, so it holds no space,
// and date, a space, the time field and a space are text_column - 1
// characters: "Area " of a summary line stands at the text column, and a
// summary line read as a first dated line gives the same text column.
//
//   08-14-95 23:59:10 Tossing mail     date 08-14-95, time 23:59:10, column 19
//   08-14-95 23:59 Tossing mail        time 23:59, column 16
//   08-14-95\t23:59:10 Tossing mail    time 23:59:10, column 19
//
// With no text column (0) the time field is empty: no area line is read.
struct FirstLineLayout {
  std::string_view date;
  std::string_view time;
  int text_column = 0;
};
FirstLineLayout first_line_layout(std::string_view first_dated_line);

// `text` read as a signed 32-bit decimal number after leading spaces; 0 when
// it is empty or no whole number (trailing blanks, commas, overflow).
int32_t decimal_value(std::string_view text);

// The two directions of mail: each pass of a program counts one of them.
enum class Direction { kImport, kExport };

// "Import" or "Export".
std::string_view direction_text(Direction direction);

struct AreaLine {
  std::string_view name;  // empty when the line is no area line of that kind
  int32_t count = 0;      // set when a name was found
};

// "Area " at text_column, a name, " ... " (import) or ":" and one character
// (export), a count up to " message". The name is cut to 24 characters, the
// count text to 8; a count that is no whole number is 0.
AreaLine parse_import_area_line(std::string_view line, int text_column);
// True when "Area " stands at text_column: the line may be an area line of
// either kind. Scans that parse both kinds look at it once.
bool has_area_word(std::string_view line, int text_column);
AreaLine parse_export_area_line(std::string_view line, int text_column);
// The parser of `direction`.
AreaLine parse_area_line(Direction direction, std::string_view line, int text_column);

// The log header block: header line, empty line, rule line.
extern const std::string_view kLogHeaderLine;  // 30 x 0xC4, "[ HALDO LOG FILE ]", 31 x 0xC4
extern const std::string_view kLogRuleLine;    // 79 x 0xC4

// Writes the log header block, kLogHeaderLines lines.
constexpr int kLogHeaderLines = 3;
void write_log_header(TextWriter& out);

// Reads `log` up to its first dated line, which is left in `line` (its line
// buffer: from here on the reader only parses, and a line's bytes past the
// line buffer are skipped as they are read), adding each line read to
// `lines_read`. True when there is one and it is not the log's last line:
// the log's starting date. Checks for a user break at every line.
bool find_starting_date(LineReader& log, std::string_view& line, int32_t& lines_read);

// Lines the clean-up program writes.
extern const std::string_view kEndOfImportMarker;
extern const std::string_view kEndOfExportMarker;
extern const std::string_view kEndOfExportMarkerAtEndOfFile;
extern const std::string_view kEndOfFileNotice;
std::string import_summary_line(std::string_view date, std::string_view time, std::string_view name,
                                int32_t total);
std::string export_summary_line(std::string_view date, std::string_view time, std::string_view name,
                                int32_t total);
