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

#include "common/mail_log.h"

struct RunContext;

// At most this many conferences are listed for one network.
constexpr int kNetworkEntries = 500;

// Writes every network's bulletin of `direction` from the table as the
// pass's bulletin left it (sorted, with the pass's counts). `rule_width` is
// the width the pass's bulletin cut the rules to; they are only ever cut
// further, from one network to the next.
void write_networks_bulletins(RunContext& context, Direction direction, int rule_width);
