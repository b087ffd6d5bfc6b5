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

#include <string_view>

#include "status/bulletins/style.h"
#include "status/bulletins/table_layout.h"
#include "status/log/conference_table.h"

struct GuardedFiles;
struct StatusRecords;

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

// Writes every network's bulletin of the pass's direction, showing the
// progress on the records' progress row. A list that cannot be opened, a
// block with too many conferences and a bulletin that cannot be created are
// recorded; a bulletin path that names one of the `guarded` files ends the
// run.
void write_networks_bulletins(StatusRecords& records, const GuardedFiles& guarded,
                              const NetworksPass& pass);
