// Trimming the mail log: every day before today condensed into one summary
// line per conference and direction, today's lines kept as they are. The
// Import pass writes the start of the new log into the temporary log (the
// header block, the old log's first dated line unless it holds "Tossing",
// the import summary and its marker); the Export pass adds the export
// summary, its marker, a rule line and today's lines, and then the new log
// takes the old one's place in one rename. A trimmed log, top to bottom:
//
//   the log header block
//   08-14-95 23:59:10 Scanning for mail          (the old first dated line)
//   08-14-95 23:59:10 Area alpha ... 2 message(s)
//   08-14-95 23:59:10 Area BETA ... 3 message(s)
//   ******** End Of New Import Data ********
//   08-14-95 23:59:10 Area alpha: 0 message(s)
//   08-14-95 23:59:10 Area BETA: 5 message(s)
//   ******** End Of New Export Data ********
//   a log rule line
//   08-15-95 00:12:40 Tossing mail               (today's lines, whole)
//
// The log stays as it is when its first dated line is already today, when
// the old days cross a month boundary (the status program's rollover must
// come first), when the conference table fills up, and on every failure.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cleanup/old_days_scan.h"
#include "common/conference_index.h"
#include "common/console.h"
#include "platform/replace_file.h"
#include "platform/text_file.h"

// The conferences of the old days: a name and one count per slot, the
// count of the current pass.
struct CleanupTable {
  ConferenceNames name;                                    // [1..1501]; empty = free
  std::array<int32_t, kConferenceSlots + 1> pass_count{};  // [0..1501]; 0 belongs to none
  int highest_slot = 0;
  ConferenceIndex index;
};

// What a pass keeps between lines, and what the Export pass takes over
// from the Import pass.
struct TrimState {
  int32_t lines_read = 0;
  std::string first_date;  // the date of the old log's first dated line
  std::string first_time;  // its time field
  int text_column = 0;
  std::string first_month;          // columns 1-2 of the pass's first dated line
  std::string current_date;         // of the most recent date change
  std::string last_old_date;        // the latest date before today met so far
  bool found_today = false;         // a line dated today was read in this pass
  bool first_line_kept = false;     // the first dated line stays in the new log
  bool first_line_imports = false;  // and it is an import area line
};

// What a trim leaves for the end of the run. The run's records hold it, as
// the status program's hold the log its rollover replaced: the exit handler removes a new log that
// did not take the old one's place and carries over what the tosser still writes to a replaced one.
struct TrimFiles {
  // The new log, written by the passes as LOG.$$$ beside the log, whose
  // place it takes in one rename when it is complete.
  FileReplacement new_log;
  // The old log after the rename, kept open to carry over what the tosser
  // still writes to it until the run ends.
  ReplacedFile replaced_log;
};

// One trim: the mail log it reads, the table it counts into and its
// counts. Only the trim writes them; the driver reads the counts for the
// size report.
struct Trim {
  LineReader log;  // the mail log, read by both passes
  CleanupTable table;
  TrimState pass;
  // The old days of a large log, read at once by the Import pass for both
  // passes (old_days_scan.h), up to old_days_end; not exact when the passes
  // read them line by line.
  OldDays old_days;
  int64_t old_days_end = 0;
  int64_t old_lines = 0;  // the old log's lines, when it is replaced
  int64_t new_lines = 0;  // the lines written into the new log
  int failure = 0;        // after kFailed: the DOS code the run ends with
};

// Where a pass shows its progress: the progress row of the console, and
// what day is today.
struct TrimView {
  Console& console;
  int progress_row;
  std::string_view today;  // MM-DD-YY
  // The threads that may read the old days at once: 0, as many as the
  // process has cores; kReadLineByLine, none: the passes read them line by
  // line, as they do wherever reading them at once is not exact.
  int most_threads = 0;
};

// How a pass ended. trim_log gives back every outcome but kSummarised,
// after which it goes on with the Export pass.
enum class TrimOutcome {
  kSummarised,           // Import: the old days summarised (or the table full)
  kTrimmed,              // Export: the new log took the old one's place
  kLeftAsItIs,           // Export: nothing to trim (the table full, or the log changed)
  kOnlyToday,            // Import: the first dated line is today's
  kRolloverRequired,     // Import: the old days cross a month boundary
  kNoStartingDate,       // no dated line, or the first one is the last line
  kLayoutNotUnderstood,  // Export: the status program would not count the new log as the old,
                         // or the log holds bytes after a Ctrl-Z, which no pass reads
  kFailed,               // a call failed (trim.failure its DOS code): the run is to end with it
};

// Both passes over the mail log at `log_path`, open in trim.log at its first
// line, with the temporary log files.new_log open and empty: the Import
// pass, and when it has summarised the old days, the Export pass, which
// writes the new log and has it replace the old one when it can, the old
// file then in files.replaced_log. The temporary log is erased after every
// outcome but kTrimmed (it took the old log's place) and
// kLayoutNotUnderstood (the termination erases it).
[[nodiscard]] TrimOutcome trim_log(Trim& trim, TrimFiles& files, const TrimView& view,
                                   const std::string& log_path);

// After kTrimmed: the last carry from the replaced log (platform/
// replace_file.h: it waits for the old file to come to rest, at most 5 s,
// and ends an unfinished last line), its lines counted in old_lines and
// new_lines. The log then is the one the run leaves, for the size report.
// Returns 0 or the DOS code of a failure.
[[nodiscard]] int finish_trim(Trim& trim, ReplacedFile& replaced_log);

// Closes and erases the temporary log; a failure leaves `failure_colour` as
// the screen colour and nothing else.
void erase_temp_log(Console& console, FileReplacement& new_log, int failure_colour);

// Sets every count to 0; the names and the slots in use stay.
void clear_pass_counts(CleanupTable& table);

// Adds `count` to the conference `name` (a new name takes the next slot;
// with all 1501 slots in use the line is not counted). A sum past
// 2,147,483,647 ends the run with 215.
void tally_area_line(CleanupTable& table, std::string_view name, int32_t count);
