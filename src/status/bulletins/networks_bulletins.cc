#include "status/bulletins/networks_bulletins.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/stale_files.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "status/banner.h"
#include "status/bulletin_paths.h"
#include "status/error_records.h"
#include "status/run_records.h"

namespace {

constexpr std::string_view kImportWord = "IMPORT:";
constexpr std::string_view kExportWord = "EXPORT:";
// A block's start line of either pass is cut after its keyword by one
// length, kImportWord's.
static_assert(kImportWord.size() == kExportWord.size());
constexpr size_t kNetworkNameLength = 18;
constexpr std::string_view kNoConferenceData = "No Conference Data";

// The list file as the blocks are read from it: a line already read that
// belongs to the next block waits as the pending line. A list the sysop
// saved in UTF-8 is read in code page 437, the code page of the log's
// conference names that its lines are compared with (text_encoding.h).
struct NetworksList {
  TextReader reader;
  std::string pending;
};

bool begins_with(std::string_view line, std::string_view word) {
  return line.substr(0, word.size()) == word;
}

// An IMPORT: or EXPORT: line, in any case: it names a bulletin file.
bool names_a_bulletin(std::string_view line) {
  const std::string word = upper_case(line.substr(0, kImportWord.size()));
  return word == kImportWord || word == kExportWord;
}

// A line of the list as the blocks take it: a line naming a bulletin file
// keeps its bytes as written (a path in UTF-8 names the host file of those
// bytes); every other line (a network's name, a conference's) is text, in
// code page 437.
std::string_view list_text(NetworksList& list, std::string_view as_written) {
  return names_a_bulletin(as_written) ? as_written : as_cp437(list.reader, as_written);
}

// The next line to look at, upper-cased: the pending line, or the next line
// of the file. False at the end of the file; nothing is read past it.
bool next_upper_line(NetworksList& list, std::string& line) {
  if (!list.pending.empty()) {
    line = std::move(list.pending);
    list.pending.clear();
    return true;
  }
  std::string_view read;
  if (!read_text_line_as_written(list.reader, read))
    return false;
  line = upper_case(list_text(list, read));
  return true;
}

// Finds the start of the next block of `direction`: an "IMPORT:" line in the
// Import pass (the line after it, the "EXPORT:" line, is read and dropped),
// an "EXPORT:" line in the Export pass. False when the file ends first.
bool find_block_start(NetworksList& list, Direction direction, std::string& start_line) {
  const std::string_view word = direction == Direction::kImport ? kImportWord : kExportWord;
  while (next_upper_line(list, start_line)) {
    if (!begins_with(start_line, word))
      continue;
    std::string_view dropped;
    if (direction == Direction::kImport)
      read_text_line(list.reader, dropped);
    return true;
  }
  return false;
}

// The first conference of the sorted table whose upper-cased name begins
// with `key`, or 0.
int selected_slot(const ConferenceTable& table, std::string_view key) {
  for (int slot = 1; slot <= table.highest_slot; ++slot) {
    const std::string& name = table.name[slot_index(table, slot)];
    if (name.size() >= key.size() &&
        upper_case(std::string_view(name).substr(0, key.size())) == key)
      return slot;
  }
  return 0;
}

// The conference lines of a block, up to the next "IMPORT:" line (which is
// left pending) or the end of the file; the number of entries so far is
// shown at column 28 after each line.
std::vector<ConferenceCounts> read_block_entries(StatusRecords& records,
                                                 const ConferenceTable& table, NetworksList& list,
                                                 const std::string& start_line) {
  std::vector<ConferenceCounts> entries;
  bool too_many = false;
  std::string line;
  while (!at_end(list.reader.lines)) {
    go_to(records.console, kProgressColumn, records.progress_row);
    std::string_view read;
    read_text_line_as_written(list.reader, read);
    line = upper_case(list_text(list, read));
    if (!begins_with(line, kImportWord) && !begins_with(line, kExportWord)) {
      const int slot =
          selected_slot(table, std::string_view(line).substr(0, kConferenceNameLength));
      if (slot != 0 && static_cast<int>(entries.size()) < kNetworkEntries) {
        entries.push_back(conference_counts(table, slot));
      } else if (slot != 0 && !too_many) {
        too_many = true;
        set_error_message(records, "More than 500 conferences for " + start_line);
        write_error_record(records);
      }
    }
    defer_number(records.console, kProgressColumn, records.progress_row,
                 static_cast<int32_t>(entries.size()));
    if (begins_with(line, kImportWord))
      break;
  }
  list.pending = line;
  return entries;
}

// The column widths of a network's table: both from its largest month count.
TableWidths network_widths(const std::vector<ConferenceCounts>& entries) {
  int32_t largest = 0;
  for (const ConferenceCounts& entry : entries)
    largest = std::max(largest, entry.month_count);
  return {count_column_width(largest, kTodayMinWidth), count_column_width(largest, kTotalMinWidth)};
}

}  // namespace

void write_networks_bulletins(StatusRecords& records, const GuardedFiles& guarded,
                              const NetworksPass& pass) {
  Console& console = records.console;
  go_to(console, kProgressColumn, records.progress_row);
  clear_to_eol(console);
  go_to(console, kPassLabelColumn, records.progress_row);
  write_coloured(console, kWhite, "Networks List: ");
  write_coloured(console, kLightRed, pass.list_file);
  set_colour(console, kYellow);

  NetworksList list;
  if (!open_for_reading(list.reader.lines, pass.list_file).ok()) {
    set_error_message(records, "Unable to open " + std::string(pass.list_file));
    write_error_record(records);
    return;
  }
  // The list is only parsed: its lines are looked at in the line buffer.
  // A failed read while its encoding is told is a failed read of the list.
  if (const int error = start_text(list.reader, kLineBufferSize).failure.code)
    end_process(error);
  int rule_width = pass.rule_width;
  std::string start_line;
  do {
    go_to(console, kProgressColumn, records.progress_row);
    console_write(console, "      ");
    if (!find_block_start(list, pass.text.direction, start_line) || at_end(list.reader.lines))
      break;
    const std::string path = start_line.substr(kImportWord.size());
    check_bulletin_path(records, guarded, path);
    // A blank after the colon is the mistake the record warns of: the path
    // would name a file whose name begins with a blank, which no DOS name
    // does, so it counts as a bulletin that cannot be created.
    const bool blank_first = !path.empty() && path.front() == ' ';
    if (pass.remove_left_overs && !blank_first)
      remove_stale_replacements(path, guarded.log_path);
    FileReplacement bulletin;
    if (blank_first || !begin_replacement(bulletin, path).ok()) {
      set_error_message(records, "Unable to open " + start_line);
      write_spaces_record(records, pass.list_file);
      continue;
    }
    std::string_view name_line;
    read_text_line(list.reader, name_line);
    const std::string network_name(name_line.substr(0, kNetworkNameLength));
    std::vector<ConferenceCounts> entries =
        read_block_entries(records, pass.table, list, start_line);
    // Exact character codes: upper case before lower case, so Zeta before
    // beta. Entries of equal names are the same conference.
    std::sort(entries.begin(), entries.end(),
              [](const ConferenceCounts& a, const ConferenceCounts& b) { return a.name < b.name; });
    if (entries.empty())
      entries.push_back({kNoConferenceData, 0, 0});
    TableBulletinText text = pass.text;
    text.network_name = network_name;
    rule_width = write_table_bulletin(bulletin.writer, pass.style, rule_width, text,
                                      network_widths(entries), entries);
    if (int error = commit_replacement(bulletin).failure.code)
      end_process(error);
  } while (!at_end(list.reader.lines));
  // Only read: a failed close loses nothing, and the run goes on.
  (void)close_reader(list.reader.lines);
}
