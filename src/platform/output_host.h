// What standard output is, for a program that writes its text once and
// draws no screen (the bulletin viewer): unlike probe_terminal, nothing is
// asked of the terminal and its size does not matter, as the text scrolls
// like cat's output does.
#pragma once

#include "platform/terminal.h"

// A terminal when standard output is a tty and TERM is not "dumb"; colour
// on a terminal when NO_COLOR is unset; the charset of the locale
// (charset_of_locale). The rows and the cursor row keep their defaults.
TerminalInfo probe_output();
