// Environment variables and the search for the program's own directory.
// PATH is split at ":" only, the host's separator (";" is a legal character
// in Linux directory names); an empty PATH entry means the current
// directory, as for the shell.
#include "platform/environment.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/ascii.h"
#include "platform/dos_path.h"

namespace {

// Accepts the bare name or the name with ".EXE", in any case: for "VIEW" both "view" and
// "View.exe" match, "view.sh" does not. The length test keeps the substr calls in range.
bool names_executable(std::string_view entry, std::string_view base_name) {
  if (equal_ignoring_case(entry, base_name))
    return true;
  return entry.size() == base_name.size() + 4 &&
         equal_ignoring_case(entry.substr(0, base_name.size()), base_name) &&
         equal_ignoring_case(entry.substr(base_name.size()), ".EXE");
}

std::string current_directory() {
  std::string dir(256, '\0');
  // getcwd reports ERANGE when the buffer is too small, so it is doubled until the path fits. Any
  // other error gives an empty string, which absolute_dir passes on.
  while (::getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE)
      return {};
    dir.resize(dir.size() * 2);
  }
  dir.resize(dir.find('\0'));
  return dir;
}

// The directory as an absolute path with one trailing "/".
std::string absolute_dir(std::string_view dir) {
  std::string path;
  if (dir.empty() || dir.front() != '/') {
    path = current_directory();
    if (path.empty())
      return {};
    if (!dir.empty() && dir != ".") {
      path += '/';
      path.append(dir);
    }
  } else {
    path.assign(dir);
  }
  // Stops at one character so that the root stays "/". "/usr/bin//" becomes "/usr/bin" here and
  // "/usr/bin/" below.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  if (path.back() != '/')
    path += '/';
  return path;
}

// `dir` must end in "/", because entry names are appended to it directly. The directory is listed
// rather than probed for one name, since the match ignores case.
bool holds_executable(const std::string& dir, std::string_view base_name) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr)
    return false;
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    if (!names_executable(entry->d_name, base_name))
      continue;
    std::string path = dir + entry->d_name;
    struct stat st;
    // stat follows links, so a link to a program counts. The regular-file test is needed because
    // directories commonly carry execute permission too.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(path.c_str(), X_OK) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

// True when `dos_path`, below the host directory `dir` (empty: the current
// one), names a file that is there and no directory.
bool holds_file(const std::string& dir, std::string_view dos_path) {
  if (dos_path.empty())
    return false;
  const Result<std::string> host = resolve_dos_path(dir + std::string(dos_path));
  struct stat st;
  return host.ok() && ::stat(host.value.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

// An unset variable and an empty one both come back as an empty string, and the callers here treat
// them alike.
std::string environment_variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string find_executable_in_current_dir(std::string_view base_name) {
  if (base_name.empty())
    return {};
  std::string dir = absolute_dir(".");
  if (!dir.empty() && holds_executable(dir, base_name))
    return dir;
  return {};
}

std::string find_executable_on_path(std::string_view base_name) {
  if (base_name.empty())
    return {};
  std::string path = environment_variable("PATH");
  if (path.empty())
    return {};
  std::string_view rest = path;
  while (true) {
    size_t cut = rest.find(':');
    // At the last entry `cut` is npos and substr takes all that is left. "/a::/b" tries "/a/", the
    // current directory, then "/b/", and the first match wins.
    std::string dir = absolute_dir(rest.substr(0, cut));
    if (!dir.empty() && holds_executable(dir, base_name))
      return dir;
    if (cut == std::string_view::npos)
      break;
    rest.remove_prefix(cut + 1);
  }
  return {};
}

// The order decides: a program in the current directory comes first, then the variable, then a
// current directory that holds the configuration file, then the program's directory on PATH if the
// file is there. The variable's value is returned as it stands, without a check or an added "/".
std::string find_own_directory(std::string_view base_name, const char* variable,
                               std::string_view config_name) {
  std::string dir = find_executable_in_current_dir(base_name);
  if (dir.empty())
    dir = environment_variable(variable);
  if (!dir.empty())
    return dir;
  const std::string current = absolute_dir(".");
  if (holds_file("", config_name))
    return current;
  // Only a bare file name is looked for beside the program on PATH; one with a drive or directory
  // part falls through to the current directory.
  if (split_dos_path(config_name).dir.empty()) {
    const std::string on_path = find_executable_on_path(base_name);
    if (!on_path.empty() && holds_file(on_path, config_name))
      return on_path;
  }
  return current;
}
