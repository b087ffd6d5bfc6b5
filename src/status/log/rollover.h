// The turn of a month: the old log is replaced by a fresh log that begins
// with the log header block and the new month's first line, the old log and
// the bulletins are archived, and the month's totals are added to the monthly
// totals file.
#pragma once

#include <string_view>

#include "platform/text_file.h"

struct RunContext;

// Called by the scanner with the old log open just after `current_line`, the
// first line of the new month. Returns true when `log` is the fresh log at
// config log_path, open at its first line (which the scanner then reads from
// the header on); false when the old log was kept and `log` still stands just
// after `current_line`.
bool rollover(RunContext& context, LineReader& log, std::string_view current_line);
