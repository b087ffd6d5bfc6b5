// Replays fuzz inputs without libFuzzer: every file named, and every file
// in every directory named, goes once through LLVMFuzzerTestOneInput. A
// target that finds a fault aborts, so the test that runs this fails on the
// input that shows it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

void replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::fprintf(stderr, "%s\n", file.c_str());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  // Targets may make a directory of their own the current one: the paths
  // are taken from where the replay started.
  std::vector<fs::path> paths;
  for (int i = 1; i < argc; ++i)
    paths.push_back(fs::absolute(argv[i]));
  int files = 0;
  for (const fs::path& path : paths) {
    if (fs::is_directory(path)) {
      std::vector<fs::path> entries;
      for (const auto& entry : fs::recursive_directory_iterator(path)) {
        if (entry.is_regular_file())
          entries.push_back(entry.path());
      }
      std::sort(entries.begin(), entries.end());
      for (const fs::path& entry : entries) {
        replay(entry);
        ++files;
      }
    } else if (fs::exists(path)) {
      replay(path);
      ++files;
    }
  }
  std::printf("replayed %d inputs\n", files);
  return 0;
}
