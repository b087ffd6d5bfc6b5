// Reading a whole file at once by its host path, for a program that shows
// files as they are (the bulletin viewer), the way cat takes its operands:
// no DOS path rules, no line reading, no Ctrl-Z end; every byte comes back.
#pragma once

#include <string>

#include "platform/result.h"

// The bytes of the file at `host_path`; "-" is standard input. Fails with
// the DOS code and the errno of the failed open or read (EISDIR for a
// directory); nothing is noted (failed_call.h): the viewer names the file
// itself.
Result<std::string> read_whole_file(const std::string& host_path);
