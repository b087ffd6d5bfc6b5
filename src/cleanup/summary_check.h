// Before a trimmed log takes the old one's place: will the status program
// count in it what it counted in the old log? The passes read the old log's
// area lines at its text column and condensed them into summary lines; the
// status program reads the new log at the text column of the new log's
// first dated line. The new log counts the same when that column is the old
// one (so a kept first line and today's lines are read as before) and every
// summary line reads back, at that column and cut to the line buffer as the
// status program reads it, as the conference and the total it was written
// for. A total the parsers cannot read back (nine digits or more, or eight
// and a minus sign: the count text is cut to eight characters), a name that
// the other direction's parser splits, or a first line of today in another
// layout would change the status program's totals; the log then stays as it
// is.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

struct FileReplacement;

enum class NewLogReading {
  kAsCounted,         // the status program counts what it counted before
  kNoStartingDate,    // no dated line, or the first one is the last line
  kOtherTextColumn,   // the first dated line gives another text column
  kSummaryMisread,    // a summary line reads as another conference or total
  kNotATrimmedStart,  // the lines are not the start of a trimmed log
};

// `lines`: the new log from its first line on: the header block, the old
// log's first dated line when `first_line_kept`, the import summary and its
// marker, the export summary and its marker (either form), then the lines
// after it up to the first dated line and the line after that, where the
// log has them. `text_column`: the old log's, by which the passes read it.
NewLogReading read_new_log_start(const std::vector<std::string>& lines, int text_column,
                                 bool first_line_kept);

// Reads back the start of the new log from the temporary log, written so
// far by `new_log`: true when the status program would read it as it read
// the old log. Asked just before the new log replaces the old one; when it
// would not, the log stays as it is. Fails when the temporary log cannot be
// written through or opened again.
Result<bool> new_log_reads_as_counted(FileReplacement& new_log, int text_column,
                                      bool first_line_kept);
