// ZIP archives, for the built-in interpreter's archiver command.
#pragma once

#include <string>
#include <string_view>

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
bool add_to_zip(const std::string& archive_host_path, const std::string& file_host_path,
                std::string_view entry_name);
