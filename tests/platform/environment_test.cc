/*
 * Checks how find_executable_dir looks a program up by name and how environment_variable reads a
 * variable. The search tests plant small scripts under a temporary root, point PATH at chosen
 * subdirectories and compare the returned string, a directory with a closing slash, with the
 * expected one. The current directory and PATH belong to the whole process, so the fixture saves
 * both before a test and puts them back after it.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// Works in a temporary directory with subdirectories; the current directory
// is an empty one, so the build directory's own program is not found there.
class EnvironmentTest : public testing::Test {
 protected:
  void SetUp() override {
    // Links in the temporary path are resolved here, because the system reports the current
    // directory without links and the tests compare paths as plain strings.
    root = fs::canonical(make_temp_dir("env"));
    for (const char* sub : {"cwd", "a", "b", "c"})
      fs::create_directory(root / sub);
    saved_cwd = fs::current_path();
    fs::current_path(root / "cwd");
    const char* path = std::getenv("PATH");
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    saved_path = path ? path : "";
  }
  void TearDown() override {
    // The current directory lies inside root, so the test has to leave it before the tree is
    // removed.
    fs::current_path(saved_cwd);
    ::setenv("PATH", saved_path.c_str(), 1);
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
  // The entry for "b" already ends in a slash; the result must still have just one.
  set_path("/nonexistent:" + (root / "a").string() + ":" + (root / "b").string() + "/");
  EXPECT_EQ(find_executable_dir("VANTOLE"), dir("b"));
  EXPECT_EQ(find_executable_dir("vantole"), dir("b"));
  // A name that is only the beginning of a file's name is no match.
  EXPECT_EQ(find_executable_dir("VANTOL"), "");
}

TEST_F(EnvironmentTest, ExeNameMatchesToo) {
  program(root / "a" / "vantole.exe");
  set_path((root / "a").string());
  EXPECT_EQ(find_executable_dir("VANTOLE"), dir("a"));
}

TEST_F(EnvironmentTest, CurrentDirectoryFirstThenPathInOrder) {
  program(root / "b" / "vantole");
  program(root / "c" / "VANTOLE");
  set_path((root / "c").string() + ":" + (root / "b").string());
  EXPECT_EQ(find_executable_dir("VANTOLE"), dir("c"));
  // PATH is unchanged from the check above, so only the new file in the current directory can move
  // the answer from "c" to "cwd".
  program(root / "cwd" / "Vantole");
  EXPECT_EQ(find_executable_dir("VANTOLE"), dir("cwd"));
}

TEST_F(EnvironmentTest, RelativePathEntryGivesAbsoluteDir) {
  program(root / "a" / "VanTole");
  set_path("../a");
  // The entry is joined to the current directory as written; the ".." is not folded away.
  EXPECT_EQ(find_executable_dir("VANTOLE"), (root / "cwd").string() + "/../a/");
}

TEST_F(EnvironmentTest, SkipsNonExecutablesAndDirectories) {
  program(root / "a" / "VanTole", false);
  fs::create_directory(root / "b" / "vantole");
  program(root / "c" / "vantole");
  set_path((root / "a").string() + ":" + (root / "b").string() + ":" + (root / "c").string());
  EXPECT_EQ(find_executable_dir("VANTOLE"), dir("c"));
  set_path((root / "b").string());
  EXPECT_EQ(find_executable_dir("VANTOLE"), "");
  ::unsetenv("PATH");
  EXPECT_EQ(find_executable_dir("VANTOLE"), "");
}

TEST(Environment, VariableValueOrEmpty) {
  ::setenv("VT_TEST_VAR", "C:\\BBS", 1);
  EXPECT_EQ(environment_variable("VT_TEST_VAR"), "C:\\BBS");
  ::unsetenv("VT_TEST_VAR");
  EXPECT_EQ(environment_variable("VT_TEST_VAR"), "");
}

}  // namespace
