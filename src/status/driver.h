// The status program's run: start-up, the Import pass, the Last-import
// bulletin, the Export pass, the closing line.
#pragma once

#include "common/mail_log.h"

struct RunContext;

// The whole run; ends the process (returns normally for exit code 0).
void run_status(RunContext& context);

void start_up(RunContext& context);
void run_pass(RunContext& context, Direction direction);
