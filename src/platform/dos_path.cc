#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/failure.h"

namespace {

std::string joined(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/')
    path += '/';
  path.append(name);
  return path;
}

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// 0 when `path` is a directory (a link to one counts), otherwise why not:
// ENOTDIR, or the errno of the failed look at it.
int directory_error(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The entry of `dir` (a host directory, empty for the current one) that
// `name` stands for: the exact name when it exists, otherwise the
// case-insensitive match that sorts first by bytes. Empty when none matches.
std::string matching_entry(const std::string& dir, std::string_view name) {
  std::string exact = joined(dir, name);
  if (entry_exists(exact))
    return std::string(name);
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr)
    return {};
  std::string best;
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view candidate = entry->d_name;
    if (!equal_ignoring_case(candidate, name))
      continue;
    if (!found || candidate < std::string_view(best)) {
      best.assign(candidate);
      found = true;
    }
  }
  ::closedir(listing);
  return best;
}

// The part after the last "\", "/" or ":".
std::string_view last_component(std::string_view dos_path) {
  size_t cut = dos_path.find_last_of("\\/:");
  return cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
}

}  // namespace

bool is_dos_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_null_device(std::string_view dos_path) {
  return equal_ignoring_case(last_component(dos_path), "NUL");
}

Result<std::string> resolve_dos_path(std::string_view dos_path) {
  for (char c : dos_path) {
    if (is_control_byte(c))
      return Failure{kPathNotFound, 0};
  }
  if (is_null_device(dos_path))
    return std::string("/dev/null");

  // The starting directory: a drive's mapped root, the host root, or the
  // current directory (an empty prefix, so relative paths stay relative).
  std::string host;
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':') {
    char letter = ascii_upper(rest[0]);
    if (letter < 'A' || letter > 'Z')
      return Failure{kPathNotFound, 0};
    const char variable[] = {'D', 'O', 'S', '_', 'D', 'R', 'I', 'V', 'E', '_', letter, '\0'};
    const char* root = std::getenv(variable);
    if (root == nullptr || *root == '\0')
      return Failure{kPathNotFound, 0};
    host = root;
    rest.remove_prefix(2);
  } else if (!rest.empty() && is_dos_separator(rest.front())) {
    host = "/";
  }

  // Walk the components; all but the last must name existing directories.
  while (true) {
    while (!rest.empty() && is_dos_separator(rest.front()))
      rest.remove_prefix(1);
    size_t cut = 0;
    while (cut < rest.size() && !is_dos_separator(rest[cut]))
      ++cut;
    std::string_view name = rest.substr(0, cut);
    rest.remove_prefix(cut);
    bool last = rest.find_first_not_of("\\/") == std::string_view::npos;
    if (name.empty())
      break;  // the path ends in a separator (or is empty)

    if (name == "." || name == "..") {
      host = joined(host, name);
    } else {
      std::string entry = matching_entry(host, name);
      if (entry.empty()) {
        if (!last)
          return Failure{kPathNotFound, ENOENT};
        entry.assign(name);  // a new file keeps the name as written
      }
      host = joined(host, entry);
    }
    if (last)
      break;
    if (const int error = directory_error(host))
      return Failure{kPathNotFound, error};
  }
  if (host.empty())
    host = ".";
  return host;
}

DosPathParts split_dos_path(std::string_view dos_path) {
  size_t cut = dos_path.find_last_of("\\/:");
  size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string_view rest = dos_path.substr(name_start);
  size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos)
    dot = rest.size();
  return {dos_path.substr(0, name_start), rest.substr(0, dot), rest.substr(dot)};
}
