// The Import and Export bulletins: the framed two-column table of every
// conference with today's count and the month's total, or the short
// "No Entries Found!" bulletin when the table is empty.
#pragma once

#include <string_view>

#include "common/dates.h"
#include "common/mail_log.h"
#include "platform/text_file.h"
#include "status/bulletins/style.h"
#include "status/bulletins/table_layout.h"
#include "status/log/conference_table.h"

// Sorts the table (it holds at least one conference) and writes the pass's
// bulletin of it to `out`. Returns the width its rules were cut to.
int write_direction_bulletin(TextWriter& out, ConferenceTable& table, const BulletinStyle& style,
                             const TableBulletinText& text);

// The five lines of the no-entries bulletin, centred on 79 columns. It names
// no direction, so the Import and Export versions are the same.
void write_no_entries_bulletin(TextWriter& out, const BulletinStyle& style,
                               std::string_view system_name, std::string_view network_name,
                               const RunClock& clock);
