// Reading a whole file at once by its host path, for a program that shows
// files as they are (the bulletin viewer), the way cat takes its operands:
// no DOS path rules, no line reading, no Ctrl-Z end; every byte comes back.
#pragma once

#include <string>

// Reads the file at `host_path` into `bytes`; "-" is standard input.
// Returns 0, or the errno of the failed open or read (EISDIR for a
// directory).
int read_whole_file(const std::string& host_path, std::string& bytes);
