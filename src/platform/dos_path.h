// DOS paths on the host. A path from a configuration file, a command line or
// a networks list is a DOS path: upper-cased, shown and recorded in that
// form, and turned into a host path only when a file is opened, created,
// renamed, deleted or measured:
//   - "\" and "/" both separate directories.
//   - A leading drive "X:" maps to the directory named by the environment
//     variable DOS_DRIVE_X; "C:NAME" is relative to that root. A drive
//     without a mapping gives error 3 (path not found).
//   - Without a drive a path is relative to the current directory, or
//     absolute when it begins with "\" or "/".
//   - Each component is matched without regard to ASCII case: an exact match
//     wins, otherwise the first case-insensitive match in name order. A last
//     component that matches nothing keeps the name as written, so a new
//     file is created under it inside the matched directory.
//   - "NUL" (any case, in any directory) is the null device.
//   - A path that holds a control byte (0x00-0x1F, 0x7F) names no file: it
//     gives error 3, so "BL\0T1" cannot create "BL".
//   - "." and ".." are taken as they are. A path that ends in a separator
//     names that directory; "X:" alone names the drive's root and an empty
//     path the current directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

// The host path of `dos_path`. A path that names no host file fails with 3
// (an unmapped drive, a missing directory) and, as the host would say it,
// ENOENT for a directory on the way that is missing or ENOTDIR for one that
// is no directory; a path refused before the disk is looked at (a drive, a
// control byte) has no errno. Nothing is noted (failed_call.h): the caller
// notes it with what it was to do.
Result<std::string> resolve_dos_path(std::string_view dos_path);

// True for the two directory separators of a DOS path, "\" and "/".
bool is_dos_separator(char c);

// True when the path's last component is NUL (any case).
bool is_null_device(std::string_view dos_path);

// The DOS path rule for splitting: the directory part is everything up to
// and including the last "\", "/" or ":"; the extension is the last "." and
// what follows it in the rest; the name lies between.
struct DosPathParts {
  std::string_view dir;
  std::string_view name;
  std::string_view ext;
};
DosPathParts split_dos_path(std::string_view dos_path);
