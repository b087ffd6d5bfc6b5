// The single-instance state of one clean-up run: its records, the run lock
// and the trim. One CleanupContext lives for the whole run; only the driver
// and main see it whole. The error records take the records, the trim its
// own state and the records' log files, the board lock the lock and the
// log.
#pragma once

#include "cleanup/run_records.h"
#include "cleanup/trim.h"
#include "platform/run_lock.h"

struct CleanupContext {
  CleanupRecords records;
  RunLock lock;  // of the log's directory, held to the end of the run
  Trim trim;
};
