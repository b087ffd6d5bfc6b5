// Where the tests find the built programs and the fixtures.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string build_path(const std::string& name) {
  return std::string(BUILD_DIR) + "/" + name;
}
inline std::string fixture_path(const std::string& name) {
  return std::string(FIXTURES_DIR) + "/" + name;
}

// A new empty directory under the system's temporary directory, named from
// `prefix`; the test removes it.
inline std::filesystem::path make_temp_dir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  return pattern;
}
