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

#include <string_view>

struct CleanupContext;

// Empties the table: every name and count; no slot in use.
void empty_cleanup_table(CleanupContext& context);

// Sets every count to 0; the names and the slots in use stay.
void clear_pass_counts(CleanupContext& context);

// The two passes, each with the mail log open at its first line. The Import
// pass needs the temporary log open and empty; it sets only_today or
// rollover_required when the log must stay as it is. The Export pass, with
// the counts cleared, writes the new log when it can and erases the
// temporary log.
void trim_import_pass(CleanupContext& context);
void trim_export_pass(CleanupContext& context);

// Adds `count` to the conference `name` (a new name takes the next slot;
// with all 1501 slots in use the line is not counted). A sum past
// 2,147,483,647 ends the run with 215.
void tally_area_line(CleanupContext& context, std::string_view name, int32_t count);
