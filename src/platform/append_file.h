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

struct AppendResult {
  int code = 0;        // 0, or the DOS code of the failure (failure.h)
  int host_errno = 0;  // the errno of the failed open, write or close
  // The host path opened, also when it failed; empty when the DOS path
  // names no host file (an unmapped drive, a missing directory), whose
  // errno is then ENOENT.
  std::string host_path;
};

// Appends `bytes` to the file at `dos_path`, creating it when it does not
// exist; a file that is empty gets `first_bytes` before them.
AppendResult append_to_end(std::string_view dos_path, std::string_view first_bytes,
                           std::string_view bytes);
