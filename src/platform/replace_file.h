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

#include "platform/result.h"
#include "platform/text_file.h"

struct FileReplacement {
  TextWriter writer;        // writes the new bytes
  std::string name;         // the target's DOS path: what a failure names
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

// Starts replacing the file at `dos_path`. Fails when the target's directory
// is missing, with no permission or without room. With a
// `temp_name`, the temporary file has that name in the target's directory:
// any file of that name is removed first and the new one is created
// exclusively, never through a link, so a planted link cannot lead the
// writes into another file; a temporary name that is the target's own is
// refused (5).
Result<void> begin_replacement(FileReplacement& replacement, std::string_view dos_path,
                               std::string_view temp_name = {},
                               TargetCheck check = TargetCheck::kAtBegin);

// Puts the new bytes in the target's place; after a failure the target is
// as it was. With `appender`, the file stays open there after the rename,
// for appending to the new target.
Result<void> commit_replacement(FileReplacement& replacement, TextWriter* appender = nullptr);

// Drops the new bytes: the target stays as it was. Fails when the temporary
// file could not be closed or removed; that failure is noted nowhere, as it
// mostly follows another one, which stays the one to tell.
Result<void> discard_replacement(FileReplacement& replacement);

// A file that a new one has taken the place of while another program (the
// mail tosser) may still append to it: a writer that opened the old file
// before the rename writes to it, not to the new one. What it writes there
// is carried over to the end of the new file, through the descriptors that
// are still open, so no line is lost or written twice.
//
// Only whole lines are carried (text_file.h): a line still being written to
// the old file waits there for its end. And a carry never lands inside
// another writer's line: by now the tosser may append to the new file
// itself, a line in two writes or in blocks that cut lines anywhere, so the
// carried lines are appended only while the new file ends with a line end
// (or is empty), in one write(2) with O_APPEND, and otherwise wait for a
// later carry. Where the host has leases (file_lease.h), that check and the
// write are made while no other process has the new file open, so that no
// writer can begin a line between the two; while another process has it
// open, a carry waits, and where there are no leases the check of the new
// file's last byte alone decides.
//
// The last carry waits for the old file to come to rest: at once when no
// process has it open for writing any more (nothing can be added to it
// then), otherwise until it has not grown for 200 ms and its last line is
// complete, at most 5 s in all. Only then does it end an unfinished line
// (CR LF) and carry what is left. Meanwhile it carries what it can as it
// comes, looking every 5 ms; after 1 s of another process keeping the new
// file open, the check of its last byte alone decides, and after 5 s what
// is left goes in at its end as it stands. What a writer that keeps the old
// file open writes after the last carry is lost: it goes to a file that no
// longer has a name. Where the old file can have a lease (the program owns
// it or runs as root, on a file system with leases), the wait costs nothing
// without such a writer; elsewhere the host cannot tell, and the last carry
// waits the 200 ms (5 s for an old file whose last line has no end).
struct ReplacedFile {
  LineReader old_file;  // the replaced file, still open, for reading only
  TailCopy copy;        // how far it was taken for the new file
  TextWriter appender;  // the new file, open for appending
  std::string pending;  // lines taken from the old file, not in the new one yet
};

// Starts carrying over what `old_file` gains after `copy` (a copy of it that
// stopped at the end of its whole lines) to the new file `appender`, and
// carries what is there already.
Result<void> start_carrying(ReplacedFile& replaced, LineReader old_file, TailCopy copy,
                            TextWriter appender);

// Carries over the whole lines the old file gained since the last carry,
// where they can go now, and has them on the disk; nothing when there is no
// replaced file.
Result<void> carry_over(ReplacedFile& replaced);

// The last carry: it waits for the old file to come to rest (above), carries
// everything left, an unfinished line ended, and closes both files.
Result<void> finish_carrying(ReplacedFile& replaced);
