// What the fuzz targets share: a check that aborts (the fuzzer's and the
// replay's way of reporting a fault), a scratch directory for the files a
// target writes, and the exit codes both programs document.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/failure.h"

// Set by the sanitizers' runtime, absent in a plain build.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace fuzz {

namespace fs = std::filesystem;

inline void require(bool condition) {
  if (!condition)
    std::abort();
}

inline fs::path& scratch_path() {
  static fs::path path;
  return path;
}

inline void remove_scratch_dir() {
  if (scratch_path().empty())
    return;
  std::error_code ignored;
  fs::current_path("/", ignored);
  fs::remove_all(scratch_path(), ignored);
}

// A fresh directory of this process, in memory (/dev/shm) where it can be,
// made at the first call and the current directory from then on; it is
// removed when the process exits or a sanitizer reports a fault.
inline const fs::path& scratch_dir() {
  if (scratch_path().empty()) {
    const std::string base =
        fs::is_directory("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string();
    std::string name = base + "/fuzz-XXXXXX";
    require(::mkdtemp(name.data()) != nullptr);
    scratch_path() = name;
    fs::current_path(scratch_path());
    std::atexit(remove_scratch_dir);
    if (__sanitizer_set_death_callback)
      __sanitizer_set_death_callback(remove_scratch_dir);
  }
  return scratch_path();
}

// Removes everything below the scratch directory but the entries named in
// `keep`.
inline void empty_scratch_dir(std::initializer_list<std::string_view> keep = {}) {
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch_dir())) {
    const std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) == keep.end())
      fs::remove_all(entry.path());
  }
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  require(out.good());
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The exit codes the README documents; -1 stands for a body that returned.
inline bool documented_code(int code) {
  constexpr std::array<int, 13> kCodes = {-1,
                                          kExitSuccess,
                                          kExitUsage,
                                          kFileNotFound,
                                          kPathNotFound,
                                          kTooManyOpenFiles,
                                          kAccessDenied,
                                          kReadFault,
                                          kWriteFault,
                                          kRangeError,
                                          kHeapOverflow,
                                          kArithmeticOverflow,
                                          kUserBreak};
  return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

// Runs `body`; the code of the ProcessEnd it raised, or -1 when it returned.
template <typename Body>
int end_code(Body body) {
  try {
    body();
  } catch (const ProcessEnd& end) {
    return end.code;
  }
  return -1;
}

// A file that a run must not leave behind: a replacement's temporary file
// ("." and the target's name), a temporary log ("$$$"), an archive's
// temporary file.
inline bool left_over(const fs::path& file) {
  std::string name = file.filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name.front() == '.' || name.find("$$$") != std::string::npos ||
         name.find(".ZIP.") != std::string::npos;
}

inline bool holds_left_overs(const fs::path& dir) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (left_over(entry.path()))
      return true;
  }
  return false;
}

// How many descriptors the process has open: a run must close every one
// it opened.
inline int open_descriptors() {
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

}  // namespace fuzz
