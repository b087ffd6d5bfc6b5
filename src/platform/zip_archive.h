// ZIP archives, for the built-in interpreter's archiver command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

// How a file is deflated: below `parallel_from` bytes by libzip itself on
// one thread, from there on in pieces of `piece_bytes` on up to `threads`
// threads (0: the cores available, cores.h). The defaults suit the host;
// tests make the pieces small.
struct ZipDeflating {
  uint64_t parallel_from = 1 << 20;
  size_t piece_bytes = 128 * 1024;
  int threads = 0;
};

// How a file went into the archive.
enum class ZipPlacement {
  kAdded,            // a new entry holds the file
  kAlreadyThere,     // an entry held the file's bytes already: nothing added
  kBroughtUpToDate,  // an entry that held the file's beginning now holds all of it
};

struct ZipAddition {
  ZipPlacement placement = ZipPlacement::kAdded;
  std::string entry_name;  // the entry that holds the file, as the archive spells it
};

// Adds the file at `file_host_path` to the archive at `archive_host_path`
// (created when it does not exist), deflated at the best level, under the
// name `entry_name` or, when that is taken, a free name made from it. No
// entry is ever removed, and none is replaced but in the one way below that
// loses no byte. Names are compared without regard to ASCII case, as DOS
// compared them. The names NAME, NAME.2, NAME.3, ... are looked at in
// turn as long as they are taken:
//   - an entry among them that holds exactly the file's bytes (the same
//     size and CRC-32) means the file is in the archive already: nothing
//     is added, and that entry is reported;
//   - otherwise the first of them that is not empty and holds a strict
//     beginning of the file's bytes is brought up to date: it is replaced,
//     where it stands and under its own name, by the whole file. That is
//     the copy an interrupted rollover made of a log that the tosser has
//     appended to since, so the run that does the rollover again leaves
//     the archive as one clean run would;
//   - otherwise the file goes under the first of the names that is free.
// The file's bytes are compared by their CRC-32, computed in one read of
// the file and only when its name is taken.
//
// The entry holds the file as long as it is when the adding starts (a file
// that grows meanwhile, the mail log, adds no half-written line); the
// comparisons above are with that length too. The archive is written to a
// temporary file, takes the old archive's place only when complete, and is
// on the disk, its directory entry too, before this returns success (also
// when nothing was added, since an interrupted run may have left it
// unsynced). A user break stops the reading and the deflating within a
// fraction of a second: the archive under construction is dropped, an
// existing archive stays as it was, and this fails with the break still
// pending. Memory stays a few MiB whatever the file's size: the file is
// read in blocks, and a large file's deflated stream waits beside the
// archive, in a file under the name of the archive's temporary file, until
// libzip copies it in.
//
// A failure changes nothing in the archive. It comes with the DOS code and
// errno of the host's call where one failed (the file's, the archive's or
// the stream's), 255 after a break, and 101 where libzip gives up for a
// reason of its own (an archive it cannot read, no memory). Only a failed
// sync of the archive is noted (failed_call.h, files.h): the archiver's
// caller knows no more than its exit code.
Result<ZipAddition> add_to_zip(const std::string& archive_host_path,
                               const std::string& file_host_path, std::string_view entry_name,
                               const ZipDeflating& deflating = {});
