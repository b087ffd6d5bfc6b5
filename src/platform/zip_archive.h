// ZIP archives, for the built-in interpreter's archiver command.
#pragma once

#include <string>
#include <string_view>

// Adds the file at `file_host_path` to the archive at `archive_host_path`
// (created when it does not exist) as the entry `entry_name`, deflated at
// the best level; an entry of that name is replaced. The archive is written
// to a temporary file and takes the old archive's place only when complete.
// Returns true on success.
bool add_to_zip(const std::string& archive_host_path, const std::string& file_host_path,
                std::string_view entry_name);
