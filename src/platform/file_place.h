// Where the file a DOS path names has its bytes: the host directory and the
// name of the file once a symbolic link at the path's end is followed (a
// link to a link as well). A file replaced whole is written there
// (replace_file.h), and the run lock of a log is that directory's
// (run_lock.h). A path whose file does not exist yet names the place it
// would be created at.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

struct FilePlace {
  std::string dir;   // the host directory, "." for the current one
  std::string name;  // the file's name in it
};

// Fails as resolve_dos_path does (dos_path.h), or with 3 and ELOOP for links
// that lead on without end; nothing is noted.
Result<FilePlace> file_place(std::string_view dos_path);

// True when two host directories are one directory (the same device and
// inode); false when either cannot be looked at.
[[nodiscard]] bool same_directory(const std::string& first_dir, const std::string& second_dir);
