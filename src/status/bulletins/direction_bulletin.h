// The Import and Export bulletins: a framed two-column table of every
// conference with today's count and the month's total, or the short
// "No Entries Found!" bulletin when the table is empty.
#pragma once

struct RunContext;

// Writes current_bulletin_path for the pass's direction. Terminates with
// "Conference count was zero" after the no-entries bulletin when the table is
// empty.
void write_direction_bulletin(RunContext& context);

// The five-line no-entries bulletin at current_bulletin_path; the usage screen
// when the file cannot be created.
void write_no_entries_bulletin(RunContext& context);

// The pass label on the progress row.
void show_bulletin_progress(RunContext& context);
