#include "support/command_path.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <system_error>

#include "support/paths.h"

namespace fs = std::filesystem;

const std::vector<fs::path> kHostCommandDirs = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
                                                "/usr/bin",        "/sbin",          "/bin"};

namespace {

// vantole, pellidor or lumivard, in any case, with or without ".EXE".
bool is_one_of_the_programs(std::string name) {
  for (char& c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
    name.resize(name.size() - 4);
  return name == "vantole" || name == "pellidor" || name == "lumivard";
}

fs::path& made_dir() {
  static fs::path dir;
  return dir;
}

pid_t& maker() {
  static pid_t pid = 0;
  return pid;
}

// At the exit of the process that made it: a child forked from it that
// exits instead of starting a program leaves it to its parent.
void remove_made_dir() {
  if (::getpid() != maker())
    return;
  std::error_code ignored;
  fs::remove_all(made_dir(), ignored);
}

}  // namespace

void link_host_commands(const fs::path& dir, const std::vector<fs::path>& sources) {
  for (const fs::path& source : sources) {
    std::error_code error;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (is_one_of_the_programs(name))
        continue;
      // The first directory's command of a name stands, as on PATH.
      std::error_code exists;
      fs::create_symlink(it->path(), dir / name, exists);
    }
  }
}

const std::string& command_path() {
  static const std::string path = [] {
    made_dir() = make_temp_dir("test-commands");
    maker() = ::getpid();
    link_host_commands(made_dir(), kHostCommandDirs);
    std::atexit(remove_made_dir);
    return made_dir().string();
  }();
  return path;
}
