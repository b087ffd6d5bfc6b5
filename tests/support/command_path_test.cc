#include "support/command_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// Every command of the host's directories but the three programs, the
// first of a name as on PATH: an installed vantole, pellidor or lumivard
// is never among them, whatever its name's case.
TEST(CommandPath, LinksTheHostsCommandsButThePrograms) {
  const fs::path root = make_temp_dir("command-path");
  for (const char* dir : {"first", "second", "out"})
    fs::create_directory(root / dir);
  for (const char* name : {"sh", "vantole", "PELLIDOR", "Lumivard", "VANTOLE.EXE", "vantolex"})
    std::ofstream(root / "first" / name) << name;
  for (const char* name : {"sh", "cat", "lumivard.exe"})
    std::ofstream(root / "second" / name) << name;
  link_host_commands(root / "out", {root / "first", root / "second", root / "missing"});
  EXPECT_EQ(names_in(root / "out"), (std::set<std::string>{"cat", "sh", "vantolex"}));
  EXPECT_EQ(fs::read_symlink(root / "out" / "sh"), root / "first" / "sh");
  fs::remove_all(root);
}

TEST(CommandPath, TheTestsPathHoldsTheShellAndNoProgram) {
  const fs::path dir = command_path();
  EXPECT_TRUE(fs::exists(dir / "sh"));
  for (const char* name : {"vantole", "pellidor", "lumivard"})
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  EXPECT_EQ(command_path(), dir.string());  // made once
}

}  // namespace
