// Appending to a file that only ever grows: the error files. What is
// appended goes to the file's end in one write, so a program appending to
// the same file meanwhile cannot come between its lines. The file is opened
// for writing only: one that cannot be read is still appended to, and
// nothing ever empties or replaces it.
//
// A failure keeps what the host said, not only its DOS code: a program that
// could not write its error file names the file and the host's reason on
// standard error, since the file cannot tell.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

// Appends `bytes` to the file at `dos_path`, creating it when it does not
// exist; a file that is empty gets `first_bytes` before them. A failure
// comes with the errno of the failed open, write or close; a DOS path that
// names no host file (an unmapped drive, a missing directory) fails with
// ENOENT. `host_path` is set to the host path opened, also when that
// failed, and left empty when the DOS path names no host file.
Result<void> append_to_end(std::string_view dos_path, std::string_view first_bytes,
                           std::string_view bytes, std::string& host_path);
