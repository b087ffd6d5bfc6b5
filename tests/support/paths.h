// Where the tests find the built programs and the fixtures.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// One input of the committed fuzz corpus: its path and its bytes.
struct CorpusInput {
  std::string path;
  std::string bytes;
};

// Every input of the committed fuzz corpus (fuzz/corpus), the logs the
// vector passes and the range scan are compared on.
inline std::vector<CorpusInput> fuzz_corpus_inputs() {
  std::vector<CorpusInput> inputs;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(SOURCE_DIR) /
                                                     "fuzz/corpus")) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.push_back({entry.path().string(), std::string(std::istreambuf_iterator<char>(in),
                                                         std::istreambuf_iterator<char>())});
  }
  return inputs;
}
