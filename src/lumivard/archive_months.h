// The month archives of a board, as the rollover names them: the file
// VTmmddyy.ZIP it makes on the first run of a month holds the month before.
#pragma once

#include <string>
#include <string_view>

// Whether a file named on the command line is a month's archive: its name
// ends in ".ZIP", in any case.
bool is_archive_name(std::string_view path);

// The month an archive holds, "MM-YY", from its name VTmmddyy.ZIP: the
// rollover makes it on the first run of a month and puts the month before
// into it. Empty for a name of any other form.
std::string archive_month(std::string_view path);

// The key that orders MM-YY months in time: the year of four digits (as
// month_name counts it), then the month; a label of another form after
// every month.
std::string month_sort_key(std::string_view month);
