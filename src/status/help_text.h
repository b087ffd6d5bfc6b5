// What `vantole --help` prints: the Unix help of the program as it runs on
// this host. The usage screen of a run without arguments is another text,
// drawn by config.h's draw_usage_screen, which batch files know.
#pragma once

#include <string_view>

// Plain ASCII lines of at most 79 columns, each ended by "\n".
std::string_view status_help_text();
