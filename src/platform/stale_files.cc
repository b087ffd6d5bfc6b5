#include "platform/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/ascii.h"
#include "platform/dos_path.h"
#include "platform/file_place.h"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter_or_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes `text` from the front of `name`, compared without regard to case.
bool take_text(std::string_view& name, std::string_view text) {
  if (name.size() < text.size() || !equal_ignoring_case(name.substr(0, text.size()), text))
    return false;
  name.remove_prefix(text.size());
  return true;
}

// Takes `count` characters of which `belongs` holds from the front of `name`.
bool take_characters(std::string_view& name, int count, bool (*belongs)(char)) {
  const size_t length = static_cast<size_t>(count);
  if (name.size() < length)
    return false;
  for (size_t k = 0; k < length; ++k) {
    if (!belongs(name[k]))
      return false;
  }
  name.remove_prefix(length);
  return true;
}

}  // namespace

bool matches_stale_name(std::string_view name, const StaleName& pattern) {
  return take_text(name, pattern.head) && take_characters(name, pattern.digits, is_digit) &&
         take_text(name, pattern.tail) &&
         take_characters(name, pattern.random, is_letter_or_digit) && name.empty();
}

StaleName exact_name(std::string_view name) {
  return {std::string(name), 0, {}, 0};
}

StaleName replacement_name(std::string_view file_name) {
  // Built by appending: GCC 12's -Wrestrict mistakes "." + a string for
  // overlapping copies in optimised builds.
  std::string prefix = ".";
  prefix.append(file_name).append(".");
  return {std::move(prefix), 0, {}, 6};
}

int remove_stale_files(const std::string& dir, const std::vector<StaleName>& names,
                       std::string_view spared_dos_path) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return 0;
  }
  // The names first, then the removals: the listing is not read while
  // entries leave it.
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(listing)) {
    for (const StaleName& pattern : names) {
      if (matches_stale_name(entry->d_name, pattern)) {
        found.emplace_back(entry->d_name);
        break;
      }
    }
  }
  const Result<std::string> spared = resolve_dos_path(spared_dos_path);
  struct stat spared_st;
  const bool sparing =
      !spared_dos_path.empty() && spared.ok() && ::stat(spared.value.c_str(), &spared_st) == 0;
  int removed = 0;
  for (const std::string& name : found) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      continue;
    struct stat target;
    if (sparing && ::fstatat(fd, name.c_str(), &target, 0) == 0 &&
        target.st_dev == spared_st.st_dev && target.st_ino == spared_st.st_ino)
      continue;
    if (::unlinkat(fd, name.c_str(), 0) == 0)
      ++removed;
  }
  ::closedir(listing);
  return removed;
}

int remove_stale_replacements(std::string_view dos_path, std::string_view spared_dos_path) {
  // The null device is written directly: nothing is left beside it.
  if (is_null_device(dos_path))
    return 0;
  const Result<FilePlace> place = file_place(dos_path);
  if (!place.ok())
    return 0;
  return remove_stale_files(place.value.dir, {replacement_name(place.value.name)}, spared_dos_path);
}
