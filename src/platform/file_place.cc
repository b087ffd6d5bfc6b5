/*
 * Resolves a DOS path, then follows the links at its end one by one, so that a link whose target
 * does not exist still yields a place.
 */
#include "platform/file_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/failure.h"

namespace {

// Symbolic links are followed at most this deep, as the host's own lookup.
constexpr int kMaxLinks = 40;

// "/a.log" gives "/" and "a.log"; "mail/a.log" gives "mail" and "a.log".
FilePlace split_host_path(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

Result<FilePlace> file_place(std::string_view dos_path) {
  const Result<std::string> host = resolve_dos_path(dos_path);
  if (!host.ok())
    return host.failure;
  std::string path = host.value;
  for (int depth = 0; depth < kMaxLinks; ++depth) {
    struct stat st;
    // A failed lstat ends the search too: a missing file keeps the path reached so far.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return split_host_path(path);
    // Some file systems report size 0 for a link, hence the fallback size.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0)
      return split_host_path(path);
    target.resize(static_cast<size_t>(length));
    // A relative target counts from the link's own directory: "/mail/a" to "../b" becomes
    // "/mail/../b".
    path = target.front() == '/' ? target : split_host_path(path).dir + "/" + target;
  }
  return Failure{kPathNotFound, ELOOP};
}

bool same_directory(const std::string& first_dir, const std::string& second_dir) {
  struct stat first;
  struct stat second;
  return ::stat(first_dir.c_str(), &first) == 0 && ::stat(second_dir.c_str(), &second) == 0 &&
         S_ISDIR(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
