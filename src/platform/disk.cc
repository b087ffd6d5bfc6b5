// Free space. The path is measured where it leads: the file itself when it
// exists, otherwise the nearest directory above it that resolves, up to the
// drive's mapped root ("X:"), the host root ("\...") or the current
// directory (a path without drive or leading separator). An unmapped drive
// and a file system that statvfs cannot measure give -1.
#include "platform/disk.h"

#include <sys/statvfs.h>

#include <string>

#include "platform/dos_path.h"

namespace {

// The DOS path one level up: "C:\A\B" -> "C:\A\", "C:\A\" -> "C:\",
// "NAME" -> "". The drive and a leading separator are never removed.
std::string_view parent_of(std::string_view dos_path) {
  size_t keep = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':')
    keep = 2;
  if (dos_path.size() > keep && is_dos_separator(dos_path[keep]))
    ++keep;
  size_t end = dos_path.size();
  while (end > keep && is_dos_separator(dos_path[end - 1]))
    --end;
  while (end > keep && !is_dos_separator(dos_path[end - 1]))
    --end;
  return dos_path.substr(0, end);
}

}  // namespace

int64_t free_space_for(std::string_view dos_path) {
  for (;;) {
    Result<std::string> host = resolve_dos_path(dos_path);
    struct statvfs fs;
    if (host.ok() && ::statvfs(host.value.c_str(), &fs) == 0) {
      return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
    }
    std::string_view up = parent_of(dos_path);
    if (up.size() == dos_path.size())
      return -1;
    dos_path = up;
  }
}
