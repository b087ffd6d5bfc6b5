#include "status/log/rollover.h"

#include "status/run_context.h"

// Provisional: archiving is not built yet. Until it is, the old log is kept
// as it is and the pass goes on reading it from `current_line`: nothing is
// replaced, archived or totalled, and `log` is left open where it stands.
bool rollover(RunContext& context, LineReader& log, std::string_view current_line) {
  (void)context;
  (void)log;
  (void)current_line;
  return false;
}
