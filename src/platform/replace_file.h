// Replacing a file whole: a bulletin, a copy made by the built-in COPY, a
// fresh or trimmed log. The new bytes go to a temporary file in the target's
// directory; only when they are all written and on the disk does the
// temporary file take the target's place, by one rename. So at every moment
// the target holds either its old bytes or all of the new ones: a full disk,
// a failed write, the end of the run for any reason, a kill or a power cut
// leave the old file as it was. On every failure the temporary file is
// removed (a kill or a power cut can leave one, named "." + the target's
// name + six characters, beside the target).
//
// Host choices:
//   - A target that is a symbolic link is replaced at the link's target.
//   - The new file gets the old file's permission bits (and, when the program
//     runs as root, its owner and group); a new target gets the bits a
//     created file would (0666 less the umask).
//   - An existing target that this program may not write is refused (5), as
//     opening it for writing would be.
//   - A target that is no regular file (the null device, a FIFO, a terminal)
//     is written directly, as before: there is nothing to keep. A FIFO
//     without a reader holds begin_replacement until one comes or a break
//     ends the run (255).
#pragma once

#include <string>
#include <string_view>

#include "platform/text_file.h"

struct FileReplacement {
  TextWriter writer;        // writes the new bytes
  std::string temp_path;    // the temporary file; empty when written directly
  std::string target_path;  // the host file that is replaced

  FileReplacement() = default;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();  // discards what is not committed
};

// Starts replacing the file at `dos_path`. Returns 0 or the DOS code of the
// failure (the target's directory missing, no permission, no room). With a
// `temp_name`, the temporary file has that name (replacing any file of it)
// in the target's directory.
int begin_replacement(FileReplacement& replacement, std::string_view dos_path,
                      std::string_view temp_name = {});

// Puts the new bytes in the target's place. Returns 0 or the DOS code of the
// failure, after which the target is as it was.
int commit_replacement(FileReplacement& replacement);

// Drops the new bytes: the target stays as it was.
void discard_replacement(FileReplacement& replacement);
