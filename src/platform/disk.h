// Free space: the space available to the program (f_bavail * f_frsize) on
// the file system that holds `dos_path` (its directory when the file does
// not exist yet), or -1 when it cannot be measured.
#pragma once

#include <cstdint>
#include <string_view>

[[nodiscard]] int64_t free_space_for(std::string_view dos_path);
