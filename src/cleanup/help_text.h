// What `pellidor --help` prints: the Unix help of the program as it runs
// on this host. The usage screen of a run without arguments is another
// text (usage_screen.h), which batch files know.
#pragma once

#include <string_view>

// Plain ASCII lines of at most 79 columns, each ended by "\n".
std::string_view cleanup_help_text();
