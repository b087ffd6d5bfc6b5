// Where the tests find the built programs and the fixtures.
#pragma once

#include <string>

inline std::string build_path(const std::string& name) {
  return std::string(BUILD_DIR) + "/" + name;
}
inline std::string fixture_path(const std::string& name) {
  return std::string(FIXTURES_DIR) + "/" + name;
}
