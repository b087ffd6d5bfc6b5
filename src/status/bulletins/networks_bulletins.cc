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

namespace {

constexpr std::string_view kImportWord = "IMPORT:";
constexpr std::string_view kExportWord = "EXPORT:";
// A block's start line of either pass is cut after its keyword by one
// length, kImportWord's.
static_assert(kImportWord.size() == kExportWord.size());
constexpr size_t kNetworkNameLength = 18;
constexpr std::string_view kNoConferenceData = "No Conference Data";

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
// shown at column 28 after each line. Too many of them are noted in
// `notes`.
std::vector<ConferenceCounts> read_block_entries(const NetworksView& view,
                                                 const ConferenceTable& table, NetworksList& list,
                                                 const std::string& start_line,
                                                 std::vector<std::string>& notes) {
  std::vector<ConferenceCounts> entries;
  bool too_many = false;
  std::string line;
  while (!at_end(list.reader.lines)) {
    go_to(view.console, kProgressColumn, view.progress_row);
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
        notes.push_back("More than 500 conferences for " + start_line);
      }
    }
    defer_number(view.console, kProgressColumn, view.progress_row,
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

StepOutcome open_networks_list(const NetworksView& view, std::string_view list_file,
                               NetworksList& list) {
  Console& console = view.console;
  go_to(console, kProgressColumn, view.progress_row);
  clear_to_eol(console);
  go_to(console, kPassLabelColumn, view.progress_row);
  write_coloured(console, kWhite, "Networks List: ");
  write_coloured(console, kLightRed, list_file);
  set_colour(console, kYellow);

  if (!open_for_reading(list.reader.lines, list_file).ok())
    return goes_on({"Unable to open " + std::string(list_file)});
  list.opened = true;
  // The list is only parsed: its lines are looked at in the line buffer.
  // A failed read while its encoding is told is a failed read of the list.
  if (const int error = start_text(list.reader, kLineBufferSize).failure.code)
    return fails_with(error);
  return goes_on();
}

NetworkBlock read_network_block(const NetworksView& view, NetworksList& list,
                                const GuardedFiles& guarded, const NetworksPass& pass) {
  NetworkBlock block;
  go_to(view.console, kProgressColumn, view.progress_row);
  console_write(view.console, "      ");
  std::string start_line;
  if (!find_block_start(list, pass.text.direction, start_line) || at_end(list.reader.lines))
    return block;
  const std::string path = start_line.substr(kImportWord.size());
  block.kind = NetworkBlock::Kind::kReady;
  block.step = check_bulletin_path(guarded, path);
  if (!block.step.goes_on())
    return block;
  // A blank after the colon is the mistake the record warns of: the path
  // would name a file whose name begins with a blank, which no DOS name
  // does, so it counts as a bulletin that cannot be created.
  const bool blank_first = !path.empty() && path.front() == ' ';
  if (pass.remove_left_overs && !blank_first)
    remove_stale_replacements(path, guarded.log_path);
  if (blank_first || !begin_replacement(block.bulletin, path).ok()) {
    block.kind = NetworkBlock::Kind::kUnopened;
    block.unopened_message = "Unable to open " + start_line;
    return block;
  }
  std::string_view name_line;
  read_text_line(list.reader, name_line);
  block.network_name = name_line.substr(0, kNetworkNameLength);
  block.entries = read_block_entries(view, pass.table, list, start_line, block.step.notes);
  // Exact character codes: upper case before lower case, so Zeta before
  // beta. Entries of equal names are the same conference.
  std::sort(block.entries.begin(), block.entries.end(),
            [](const ConferenceCounts& a, const ConferenceCounts& b) { return a.name < b.name; });
  return block;
}

StepOutcome write_network_bulletin(NetworkBlock& block, const NetworksPass& pass, int& rule_width) {
  std::vector<ConferenceCounts>& entries = block.entries;
  if (entries.empty())
    entries.push_back({kNoConferenceData, 0, 0});
  TableBulletinText text = pass.text;
  text.network_name = block.network_name;
  rule_width = write_table_bulletin(block.bulletin.writer, pass.style, rule_width, text,
                                    network_widths(entries), entries);
  if (int error = commit_replacement(block.bulletin).failure.code)
    return fails_with(error);
  return goes_on();
}

bool networks_list_ended(NetworksList& list) {
  return at_end(list.reader.lines);
}

void close_networks_list(NetworksList& list) {
  // Only read: a failed close loses nothing, and the run goes on.
  (void)close_reader(list.reader.lines);
}
