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
TEST_F(EnvironmentTest, OwnDirectoryFromCurrentDirectoryThenVariableThenPath) {
  struct Case {
    const char* name;
    bool in_current_dir;
    const char* variable;  // nullptr: unset
    bool on_path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"current directory before all", true, "C:\\BBS", true, dir("cwd")},
      {"current directory alone", true, nullptr, false, dir("cwd")},
      {"variable before PATH", false, "C:\\BBS", true, "C:\\BBS"},
      {"variable as it is set", false, "/srv/bbs/", false, "/srv/bbs/"},
      {"an empty variable counts as unset", false, "", true, dir("a")},
      {"PATH last", false, nullptr, true, dir("a")},
      {"none", false, nullptr, false, ""},
      {"an empty variable and nothing else", false, "", false, ""},
  };
  set_path((root / "b").string() + ":" + (root / "a").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root / "cwd" / "vantole");
    fs::remove(root / "a" / "vantole");
    if (c.in_current_dir)
      program(root / "cwd" / "vantole");
    if (c.on_path)
      program(root / "a" / "vantole");
    if (c.variable)
      ::setenv(kHome, c.variable, 1);
    else
      ::unsetenv(kHome);
    EXPECT_EQ(find_own_directory("vantole", kHome), c.expected);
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
