// The status program's run: start-up, the Import pass, the Last-import
// bulletin, the Export pass, the closing line.
#pragma once

#include "common/mail_log.h"

struct GuardedFiles;
struct NetworksPass;
struct RunContext;
struct StatusRecords;
struct StepOutcome;

// The whole run; ends the process (returns normally for exit code 0).
void run_status(RunContext& context);

void start_up(RunContext& context);
void run_pass(RunContext& context, Direction direction);

// Records what a step below the driver reports (status/step_outcome.h), in
// its order: each note, then, when the step ends the run, the reasons on
// standard error and the end: the termination, the usage screen or the
// unexpected failure's exit code.
void record_outcome(StatusRecords& records, const StepOutcome& outcome);

// Every network's bulletin of the pass's direction (networks_bulletins.h),
// the progress on the records' progress row, each block's notes recorded
// as it is read, before its bulletin is written. A list that cannot be
// opened, a block with too many conferences and a bulletin that cannot be
// created are recorded; a bulletin path that names one of the `guarded`
// files ends the run.
void write_networks_bulletins(StatusRecords& records, const GuardedFiles& guarded,
                              const NetworksPass& pass);
