// ZIP archives, for the built-in interpreter's archiver command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How a file is deflated: below `parallel_from` bytes by libzip itself on
// one thread, from there on in pieces of `piece_bytes` on up to `threads`
// threads (0: the cores available, cores.h). The defaults suit the host;
// tests make the pieces small.
struct ZipDeflating {
  uint64_t parallel_from = 1 << 20;
  size_t piece_bytes = 128 * 1024;
  int threads = 0;
};

// Adds the file at `file_host_path` to the archive at `archive_host_path`
// (created when it does not exist) as the entry `entry_name`, deflated at
// the best level; an entry of that name is replaced. The entry holds the
// file as long as it is when the adding starts (a file that grows
// meanwhile, the mail log, adds no half-written line). The archive is
// written to a temporary file, takes the old archive's place only when
// complete, and is on the disk, its directory entry too, before this
// returns true. A user break stops the deflating within a fraction of a
// second: the archive under construction is dropped, an existing archive
// stays as it was, and this returns false with the break still pending.
// Memory stays a few MiB whatever the file's size: a large file's deflated
// stream waits beside the archive, in a file under the name of the
// archive's temporary file, until libzip copies it in.
bool add_to_zip(const std::string& archive_host_path, const std::string& file_host_path,
                std::string_view entry_name, const ZipDeflating& deflating = {});
