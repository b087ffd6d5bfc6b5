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
  bool check_at_commit = false;

  FileReplacement() = default;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();  // discards what is not committed
};

// When the target's own checks are made (it must not be a directory, and an
// existing one must be writable): at the start, or only when the new bytes
// take its place, for a temporary file that is made long before that.
enum class TargetCheck { kAtBegin, kAtCommit };

// Starts replacing the file at `dos_path`. Returns 0 or the DOS code of the
// failure (the target's directory missing, no permission, no room). With a
// `temp_name`, the temporary file has that name in the target's directory:
// any file of that name is removed first and the new one is created
// exclusively, never through a link, so a planted link cannot lead the
// writes into another file; a temporary name that is the target's own is
// refused (5).
int begin_replacement(FileReplacement& replacement, std::string_view dos_path,
                      std::string_view temp_name = {}, TargetCheck check = TargetCheck::kAtBegin);

// Puts the new bytes in the target's place. Returns 0 or the DOS code of the
// failure, after which the target is as it was. With `appender`, the file
// stays open there after the rename, for appending to the new target.
int commit_replacement(FileReplacement& replacement, TextWriter* appender = nullptr);

// Drops the new bytes: the target stays as it was. False when the
// temporary file could not be closed or removed.
bool discard_replacement(FileReplacement& replacement);

// A file that a new one has taken the place of while another program (the
// mail tosser) may still append to it: a writer that opened the old file
// before the rename writes to it, not to the new one. What it writes there
// is carried over to the end of the new file, through the descriptors that
// are still open, so no line is lost or written twice; a line that was still
// being written is completed by a later carry.
struct ReplacedFile {
  LineReader old_file;  // the replaced file, still open
  TailCopy copy;        // how far it was copied into the new file
  TextWriter appender;  // the new file, open for appending
};

// Starts carrying over what `old_file` gains after `copy` (a copy of it that
// stopped at the end of what is there now) to the new file `appender`, and
// carries what is there already.
int start_carrying(ReplacedFile& replaced, LineReader old_file, TailCopy copy, TextWriter appender);

// Carries over what the old file gained since the last carry and has it on
// the disk. Returns 0 or the DOS code of a failure; nothing when there is no
// replaced file.
int carry_over(ReplacedFile& replaced);

// The last carry: an unfinished line is then ended, and both files are
// closed. Returns 0 or the DOS code of a failure.
int finish_carrying(ReplacedFile& replaced);
