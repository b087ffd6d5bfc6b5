// The networks-list bulletins: after each pass, one bulletin per network of
// the networks list file, with the layout of the pass's bulletin restricted
// to the network's conferences and headed with its name. The list file is a
// sequence of blocks, lines before the first one ignored:
//
//   IMPORT:C:\PCB\RIMEIMP        the network's import bulletin (no blanks)
//   EXPORT:C:\PCB\RIMEEXP        its export bulletin
//   RIME Network                 its name in the heading (18 characters, case kept)
//   RIME                         conference lines: each selects the first
//   GENERAL                      conference, in the table's sorted order,
//                                whose upper-cased name begins with the line
//
// up to the next "IMPORT:" line or the end of the file. Every line but the
// name is upper-cased first, so the keywords and the conference lines may be
// written in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/replace_file.h"
#include "platform/text_encoding.h"
#include "status/bulletins/style.h"
#include "status/bulletins/table_layout.h"
#include "status/log/conference_table.h"
#include "status/step_outcome.h"

struct Console;
struct GuardedFiles;

// At most this many conferences are listed for one network.
constexpr int kNetworkEntries = 500;

// What the networks bulletins of a pass show.
struct NetworksPass {
  std::string_view list_file;    // the networks list file
  const ConferenceTable& table;  // as the pass's bulletin left it: sorted, the pass's counts
  const BulletinStyle& style;
  TableBulletinText text;  // the pass's; each bulletin names its own network
  // The width the pass's bulletin cut the rules to; they are only ever cut
  // further, from one network to the next.
  int rule_width = kFullRuleWidth;
  // The run holds the lock of the log's directory: the hidden replacement
  // files a killed run left beside a network's bulletin are removed before
  // the bulletin is written.
  bool remove_left_overs = false;
};

// Where the networks bulletins show their progress.
struct NetworksView {
  Console& console;
  int progress_row;
};

// The list file as the blocks are read from it: a line already read that
// belongs to the next block waits as the pending line. A list the sysop
// saved in UTF-8 is read in code page 437, the code page of the log's
// conference names that its lines are compared with (text_encoding.h).
struct NetworksList {
  TextReader reader;
  std::string pending;
  bool opened = false;
};

// The list file opened, named on the progress row. A list that cannot be
// opened is noted, and has no blocks (`list.opened` stays false); a failed
// read while its encoding is told ends the run.
StepOutcome open_networks_list(const NetworksView& view, std::string_view list_file,
                               NetworksList& list);

// One network's block of the pass's direction, as read from the list.
struct NetworkBlock {
  enum class Kind {
    kListEnded,  // no further block of the direction
    kUnopened,   // the bulletin cannot be created: the blanks record, unopened_message its message
    kReady,      // `bulletin` is open for the network's table of `entries`
  };
  Kind kind = Kind::kListEnded;
  // The block's notes (more than 500 conferences); the run terminates when
  // the bulletin's path names one of the guarded files.
  StepOutcome step;
  std::string unopened_message;
  FileReplacement bulletin;
  std::string network_name;
  std::vector<ConferenceCounts> entries;  // sorted by name
};

// Reads the next block of the pass's direction from `list`, showing the
// number of its entries on the progress row.
NetworkBlock read_network_block(const NetworksView& view, NetworksList& list,
                                const GuardedFiles& guarded, const NetworksPass& pass);

// Writes a kReady block's bulletin and puts it in place; `rule_width` is
// the width its rules are cut to and comes back cut further. Fails with the
// DOS code of a bulletin that cannot be put in place.
StepOutcome write_network_bulletin(NetworkBlock& block, const NetworksPass& pass, int& rule_width);

// True when the list has no line left.
bool networks_list_ended(NetworksList& list);

// Closes the list, which was only read.
void close_networks_list(NetworksList& list);
