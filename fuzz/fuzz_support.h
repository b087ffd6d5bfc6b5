// What the fuzz targets share: a check that aborts (the fuzzer's and the
// replay's way of reporting a fault), a scratch directory for the files a
// target writes, the screen the runs paint, the days a trim may run on, and
// the exit codes both programs document.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/console.h"
#include "platform/ascii.h"
#include "platform/failure.h"
#include "tests/support/exit_codes.h"

namespace fuzz {

namespace fs = std::filesystem;

inline fs::path& scratch_path() {
  static fs::path path;
  return path;
}

inline void remove_scratch_dir() {
  if (scratch_path().empty())
    return;
  std::error_code ignored;
  fs::remove_all(scratch_path(), ignored);
}

// A failed check removes the scratch directory and aborts; the fuzzer keeps
// the input. (A sanitizer's report ends the process at once: the directory
// then stays, below the FUZZ_SCRATCH directory that `make fuzz` removes.)
inline void require(bool condition) {
  if (!condition) {
    remove_scratch_dir();
    std::abort();
  }
}

// A fresh directory of this process, made at the first call below the
// directory FUZZ_SCRATCH names, or else in memory (/dev/shm) where it can
// be; it is removed when the process exits.
inline const fs::path& scratch_dir() {
  if (scratch_path().empty()) {
    const char* scratch = std::getenv("FUZZ_SCRATCH");
    const std::string base = scratch && *scratch            ? std::string(scratch)
                             : fs::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                            : fs::temp_directory_path().string();
    std::string name = base + "/fuzz-XXXXXX";
    require(::mkdtemp(name.data()) != nullptr);
    scratch_path() = name;
    std::atexit(remove_scratch_dir);
  }
  return scratch_path();
}

// The scratch directory as the current one while one input runs: the
// programs find their files there, and the fuzzer, which names its corpus
// and artifacts relative to where it started, finds the old one again
// afterwards.
struct InScratchDir {
  int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  InScratchDir() { require(saved >= 0 && ::chdir(scratch_dir().c_str()) == 0); }
  ~InScratchDir() {
    require(::fchdir(saved) == 0);
    ::close(saved);
  }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;
};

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

// The days a trim may run on: those of the seeds' logs and the dictionary's
// dates.
constexpr std::string_view kTodays[] = {"08-15-95", "03-12-94", "12-21-95", "02-03-94",
                                        "05-14-95", "01-01-00", "08-14-95", "10-31-96"};

// The screen of a run: the model of a 25-row colour display.
inline void open_colour_console(Console& console) {
  TerminalInfo colour_host;
  colour_host.colour = true;
  open_model_console(console, 25, 1, colour_host);
}

// `text` with a..z upper-cased, as the programs match DOS names.
inline std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = ascii_upper(c);
  return upper;
}

// The exit codes the README documents; -1 stands for a body that returned.
inline bool documented_code(int code) {
  return code == -1 || documented_exit_code(code);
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
// ("." and the target's name and six characters), a temporary log, an
// archive's temporary file (its name, "." and six characters).
inline bool left_over(const fs::path& file) {
  const std::string name = upper_cased(file.filename().string());
  return name.front() == '.' || name == "MAIL.$$$" || name == "LOG.$$$" ||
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
