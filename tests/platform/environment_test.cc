#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// The variable that names a program's own directory in these tests.
constexpr const char* kHome = "VT_TEST_HOME";

// Works in a temporary directory with subdirectories; the current directory
// is an empty one, so the build directory's own program is not found there.
class EnvironmentTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::canonical(make_temp_dir("env"));
    for (const char* sub : {"cwd", "a", "b", "c"})
      fs::create_directory(root / sub);
    saved_cwd = fs::current_path();
    fs::current_path(root / "cwd");
    const char* path = std::getenv("PATH");
    saved_path = path ? path : "";
    ::unsetenv(kHome);
  }
  void TearDown() override {
    fs::current_path(saved_cwd);
    ::setenv("PATH", saved_path.c_str(), 1);
    ::unsetenv(kHome);
    fs::remove_all(root);
  }

  void program(const fs::path& path, bool executable = true) {
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
  }
  void set_path(const std::string& value) { ::setenv("PATH", value.c_str(), 1); }
  std::string dir(const char* sub) { return (root / sub).string() + "/"; }

  fs::path root;
  fs::path saved_cwd;
  std::string saved_path;
};

TEST_F(EnvironmentTest, FindsMixedCaseNameOnPath) {
  program(root / "b" / "VanTole");
  set_path("/nonexistent:" + (root / "a").string() + ":" + (root / "b").string() + "/");
  EXPECT_EQ(find_executable_on_path("VANTOLE"), dir("b"));
  EXPECT_EQ(find_executable_on_path("vantole"), dir("b"));
  EXPECT_EQ(find_executable_on_path("VANTOL"), "");
}

TEST_F(EnvironmentTest, ExeNameMatchesToo) {
  program(root / "a" / "vantole.exe");
  set_path((root / "a").string());
  EXPECT_EQ(find_executable_on_path("VANTOLE"), dir("a"));
}

TEST_F(EnvironmentTest, PathDirectoriesInOrder) {
  program(root / "b" / "vantole");
  program(root / "c" / "VANTOLE");
  set_path((root / "c").string() + ":" + (root / "b").string());
  EXPECT_EQ(find_executable_on_path("VANTOLE"), dir("c"));
  // The current directory is not a PATH entry.
  program(root / "cwd" / "Vantole");
  EXPECT_EQ(find_executable_on_path("VANTOLE"), dir("c"));
  EXPECT_EQ(find_executable_in_current_dir("VANTOLE"), dir("cwd"));
}

// The program's own directory: the current directory when it holds the
// executable, then the variable, then PATH.
// The program's own directory: the current one when it holds the
// executable, the variable's, the current one when it holds the named
// configuration, the executable's on PATH when that holds it, and
// otherwise the current one: never an installed program's directory that
// holds no board.
TEST_F(EnvironmentTest, OwnDirectoryFromWhereTheProgramRuns) {
  struct Case {
    const char* name;
    bool exe_in_current_dir;
    const char* variable;  // nullptr: unset
    bool exe_on_path;
    const char* config;  // as named on the command line
    bool config_in_current_dir;
    bool config_beside_exe;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"current directory before all", true, "C:\\BBS", true, "VANTOLE.CFG", false, true,
       dir("cwd")},
      {"variable before the rest", false, "C:\\BBS", true, "VANTOLE.CFG", true, true, "C:\\BBS"},
      {"variable as it is set", false, "/srv/bbs/", false, "VANTOLE.CFG", false, false,
       "/srv/bbs/"},
      {"current directory holding the configuration", false, nullptr, true, "VANTOLE.CFG", true,
       true, dir("cwd")},
      {"the configuration in another case", false, nullptr, true, "vantole.cfg", true, false,
       dir("cwd")},
      {"an empty variable counts as unset", false, "", true, "VANTOLE.CFG", true, false,
       dir("cwd")},
      {"the executable's directory holding the configuration", false, nullptr, true, "VANTOLE.CFG",
       false, true, dir("a")},
      {"the executable's directory without it", false, nullptr, true, "VANTOLE.CFG", false, false,
       dir("cwd")},
      {"a configuration named with a directory", false, nullptr, true, "SUB/VANTOLE.CFG", false,
       true, dir("cwd")},
      {"no configuration named", false, nullptr, true, "", false, true, dir("cwd")},
      {"nothing at all", false, nullptr, false, "VANTOLE.CFG", false, false, dir("cwd")},
  };
  set_path((root / "b").string() + ":" + (root / "a").string());
  fs::create_directory(root / "a" / "SUB");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& file :
         {root / "cwd" / "vantole", root / "a" / "vantole", root / "cwd" / "VANTOLE.CFG",
          root / "a" / "VANTOLE.CFG", root / "a" / "SUB" / "VANTOLE.CFG"})
      fs::remove(file);
    if (c.exe_in_current_dir)
      program(root / "cwd" / "vantole");
    if (c.exe_on_path)
      program(root / "a" / "vantole");
    if (c.config_in_current_dir)
      std::ofstream(root / "cwd" / "VANTOLE.CFG") << "x\n";
    if (c.config_beside_exe) {
      std::ofstream(root / "a" / "VANTOLE.CFG") << "x\n";
      std::ofstream(root / "a" / "SUB" / "VANTOLE.CFG") << "x\n";
    }
    if (c.variable)
      ::setenv(kHome, c.variable, 1);
    else
      ::unsetenv(kHome);
    EXPECT_EQ(find_own_directory("vantole", kHome, c.config), c.expected);
  }
}

TEST_F(EnvironmentTest, RelativePathEntryGivesAbsoluteDir) {
  program(root / "a" / "VanTole");
  set_path("../a");
  EXPECT_EQ(find_executable_on_path("VANTOLE"), (root / "cwd").string() + "/../a/");
}

TEST_F(EnvironmentTest, SkipsNonExecutablesAndDirectories) {
  program(root / "a" / "VanTole", false);
  fs::create_directory(root / "b" / "vantole");
  program(root / "c" / "vantole");
  set_path((root / "a").string() + ":" + (root / "b").string() + ":" + (root / "c").string());
  EXPECT_EQ(find_executable_on_path("VANTOLE"), dir("c"));
  set_path((root / "b").string());
  EXPECT_EQ(find_executable_on_path("VANTOLE"), "");
  ::unsetenv("PATH");
  EXPECT_EQ(find_executable_on_path("VANTOLE"), "");
}

TEST(Environment, VariableValueOrEmpty) {
  ::setenv("VT_TEST_VAR", "C:\\BBS", 1);
  EXPECT_EQ(environment_variable("VT_TEST_VAR"), "C:\\BBS");
  ::unsetenv("VT_TEST_VAR");
  EXPECT_EQ(environment_variable("VT_TEST_VAR"), "");
}

}  // namespace
