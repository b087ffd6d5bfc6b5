// The single-instance state of one status run, held by main and used by the
// driver alone: the records that ending the run needs, the configuration,
// the conference table and the scanner's dates, the style of the current
// pass and the board's lock. The driver hands each module the parts it
// works on and records what the module's outcome says.
#pragma once

#include "platform/run_lock.h"
#include "status/bulletins/style.h"
#include "status/config.h"
#include "status/log/conference_table.h"
#include "status/log/scanner.h"
#include "status/run_records.h"

struct RunContext {
  StatusRecords records;
  StatusConfig config;
  ConferenceTable table;
  LogScanner scanner;
  BulletinStyle style;  // the current pass's, set up at its start
  RunLock lock;         // of the log's directory, held to the end of the run
};
