// What a fresh machine gets for each make goal: the sets of Debian
// packages that scripts/install-deps installs (its --list, which installs
// nothing), and the set each goal asks for and what it then builds (make
// -n, which runs nothing). The demo needs the build's set and the three
// programs alone; the tests, the fuzzers, the benchmarks and the package
// bring their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/commands.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kScript = std::string(SOURCE_DIR) + "/scripts/install-deps";

Lines packages_of(const std::string& sets) {
  const ProgramRun listed = run_shell(kScript + " --list " + sets, SOURCE_DIR);
  EXPECT_EQ(listed.exit_code, 0) << listed.output;
  return output_lines(listed.output);
}

bool holds(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool holds_all(const Lines& lines, const Lines& wanted) {
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](const std::string& line) { return holds(lines, line); });
}

// The compiler and build tools, the two libraries, and what the demo
// script runs besides the programs (faketime, unzip); nothing that only
// the tests, the fuzzers or the package use.
TEST(DependencySets, TheBuildSetIsWhatTheProgramsAndTheDemoNeed) {
  const Lines expected = {"cmake", "faketime",   "g++",   "libzip-dev",
                          "make",  "pkg-config", "unzip", "zlib1g-dev"};
  EXPECT_EQ(packages_of("build"), expected);
  EXPECT_EQ(packages_of(""), expected);
}

// Every set brings the build's; the test set brings the package's, whose
// tests run with the others; each set has what its goal is known to run.
TEST(DependencySets, EachSetHoldsTheBuildSetAndItsOwnTools) {
  const Lines build = packages_of("build");
  const struct {
    const char* set;
    Lines own;
  } sets[] = {
      {"test", {"libgtest-dev", "libgmock-dev", "zip", "man-db", "mandoc", "chromium", "tidy"}},
      {"fuzz", {"clang", "libclang-rt-14-dev"}},
      {"bench", {"zip", "libbenchmark-dev", "libdeflate-dev"}},
      {"package", {"dpkg-dev", "lintian", "binutils"}},
  };
  for (const auto& set : sets) {
    const Lines packages = packages_of(set.set);
    EXPECT_TRUE(holds_all(packages, build)) << set.set;
    EXPECT_TRUE(holds_all(packages, set.own)) << set.set;
    for (const std::string& p : set.own)
      EXPECT_FALSE(holds(build, p)) << p << " is in the build set";
  }
  EXPECT_TRUE(holds_all(packages_of("test"), packages_of("package")));
  EXPECT_FALSE(holds(packages_of("fuzz"), "chromium"));
}

// Several sets at once give each package once.
TEST(DependencySets, SetsNamedTogetherListEachPackageOnce) {
  const Lines both = packages_of("test fuzz bench");
  Lines unique = both;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(both.size(), unique.size());
  EXPECT_TRUE(holds_all(both, {"clang", "libbenchmark-dev", "libgtest-dev"}));
}

TEST(DependencySets, AnUnknownSetIsRefused) {
  const ProgramRun listed = run_shell(kScript + " --list build tests", SOURCE_DIR);
  EXPECT_EQ(listed.exit_code, 2);
  EXPECT_NE(listed.output.find("no set \"tests\""), std::string::npos) << listed.output;
}

// Without GoogleTest (as on a machine with the build set alone) the project
// configures, with the programs and the log generator and without the
// tests.
TEST(DependencySets, TheProgramsConfigureWithoutGoogleTest) {
  const std::filesystem::path dir = make_temp_dir("no-gtest");
  const ProgramRun configure =
      run_shell(std::string(CMAKE_PROGRAM) + " -S " + SOURCE_DIR + " -B " + dir.string() +
                    " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                dir);
  ASSERT_EQ(configure.exit_code, 0) << configure.output;
  EXPECT_NE(configure.output.find("GoogleTest not found: the tests are left out"),
            std::string::npos)
      << configure.output;
  const ProgramRun targets =
      run_shell(std::string(CMAKE_PROGRAM) + " --build " + dir.string() + " --target help", dir);
  ASSERT_EQ(targets.exit_code, 0) << targets.output;
  const Lines lines = output_lines(targets.output);
  for (const char* target : {"vantole", "pellidor", "lumivard", "mklog"})
    EXPECT_TRUE(holds(lines, std::string("... ") + target)) << target;
  EXPECT_FALSE(holds(lines, "... install_dependencies_test")) << targets.output;
  std::filesystem::remove_all(dir);
}

// The commands `make GOAL` would run, with a build directory of its own.
Lines make_commands(const std::string& goal) {
  const ProgramRun dry = run_shell(
      "make -n --no-print-directory " + goal + " BUILD_DIR=scratch-build JOBS=3 PREFIX=/opt/bbs",
      SOURCE_DIR);
  EXPECT_EQ(dry.exit_code, 0) << dry.output;
  return output_lines(dry.output);
}

class MakeGoals : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_command("make"))
      GTEST_SKIP() << "make is not installed";
  }
};

// `make` and `make demo` install the build's set and build the three
// programs and the log generator, not the tests.
TEST_F(MakeGoals, TheDemoBuildsTheProgramsAlone) {
  for (const char* goal : {"all", "demo"}) {
    const Lines commands = make_commands(goal);
    ASSERT_FALSE(commands.empty()) << goal;
    EXPECT_EQ(commands.front(), "scripts/install-deps build") << goal;
    EXPECT_TRUE(holds(commands,
                      "cmake --build scratch-build -j 3 --target vantole pellidor "
                      "lumivard mklog -- --no-print-directory"))
        << goal;
  }
  EXPECT_TRUE(holds(make_commands("demo"), "scripts/demo scratch-build \"\" \"\""));
}

// `make test` installs the test set and builds everything before ctest.
TEST_F(MakeGoals, TheTestsInstallTheirSetAndBuildEverything) {
  const Lines commands = make_commands("test");
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), "scripts/install-deps build test");
  EXPECT_TRUE(
      holds(commands, "cmake --build scratch-build -j 3 --target all -- --no-print-directory"));
  EXPECT_TRUE(holds(commands, "cd scratch-build && ctest --output-on-failure -j 3"));
}

// `make install` builds the installed files in release mode in a build
// directory of its own and installs them stripped; `make uninstall` takes
// the same DESTDIR and PREFIX to that build directory's uninstall script.
// The package is built from the installed files alone too, of the same
// release build.
TEST_F(MakeGoals, InstallIsARelease) {
  const Lines install = make_commands("install DESTDIR=/stage RELEASE_BUILD_DIR=scratch-release");
  const Lines expected_install = {
      "scripts/install-deps build",
      "cmake -S . -B scratch-release -DCMAKE_BUILD_TYPE=Release >/dev/null",
      "cmake --build scratch-release -j 3 --target install_files -- --no-print-directory",
      "DESTDIR=\"/stage\" cmake --install scratch-release --prefix \"/opt/bbs\" --strip",
  };
  EXPECT_EQ(install, expected_install);
  const Lines uninstall =
      make_commands("uninstall DESTDIR=/stage RELEASE_BUILD_DIR=scratch-release");
  ASSERT_FALSE(uninstall.empty());
  EXPECT_EQ(uninstall.back(),
            "DESTDIR=\"/stage\" cmake -D PREFIX=\"/opt/bbs\" -P "
            "scratch-release/cmake_uninstall.cmake");
  const Lines package = make_commands("package RELEASE_BUILD_DIR=scratch-release");
  EXPECT_TRUE(
      holds(package, "cmake -S . -B scratch-release -DCMAKE_BUILD_TYPE=Release >/dev/null"));
  EXPECT_TRUE(holds(package,
                    "cmake --build scratch-release -j 3 --target install_files -- "
                    "--no-print-directory"));
  EXPECT_TRUE(holds(package, "cd scratch-release && cpack -G DEB"));
}

// The invariant checks are on in every build type but Release
// (platform/invariant_test.cc): the builds that run the tests, the
// sanitizers and the fuzzers are of another type, the benchmarks measure
// the release.
TEST_F(MakeGoals, OnlyTheReleaseGoalsBuildWithoutTheChecks) {
  const struct {
    const char* goal;
    std::vector<std::string> configures;
  } goals[] = {
      {"test", {"cmake -S . -B scratch-build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null"}},
      {"test-sanitize",
       {"cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address >/dev/null",
        "cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread >/dev/null"}},
      {"fuzz", {"cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \\"}},
      {"bench", {"cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null"}},
  };
  for (const auto& g : goals) {
    SCOPED_TRACE(g.goal);
    Lines configures;
    for (const std::string& command : make_commands(g.goal)) {
      if (command.rfind("cmake -S . ", 0) == 0)
        configures.push_back(command);
    }
    EXPECT_EQ(configures, g.configures);
  }
}

// ARCH=arm64: each goal asks for the arm64 set besides its own and
// configures its build directory with the toolchain file; `make cross`
// builds everything there. `make cross` without ARCH, and an ARCH with no
// cross build, are refused before anything runs.
TEST_F(MakeGoals, ArchArm64IsTheCrossBuild) {
  const std::string toolchain = " -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake >/dev/null";
  const struct {
    const char* goal;
    std::string deps;
    std::string configure;
    std::string runs;
  } goals[] = {
      {"cross", "scripts/install-deps build arm64",
       "cmake -S . -B scratch-build -DCMAKE_BUILD_TYPE=RelWithDebInfo" + toolchain,
       "cmake --build scratch-build -j 3 --target all -- --no-print-directory"},
      {"test", "scripts/install-deps build test arm64",
       "cmake -S . -B scratch-build -DCMAKE_BUILD_TYPE=RelWithDebInfo" + toolchain,
       "cd scratch-build && ctest --output-on-failure -j 3"},
      {"package", "scripts/install-deps build package arm64",
       "cmake -S . -B build-arm64-release -DCMAKE_BUILD_TYPE=Release" + toolchain,
       "cd build-arm64-release && cpack -G DEB"},
      {"bench", "scripts/install-deps build bench arm64",
       "cmake -S . -B build-arm64-release -DCMAKE_BUILD_TYPE=Release" + toolchain,
       "scripts/bench-cross build-arm64-release arm64"},
  };
  for (const auto& g : goals) {
    SCOPED_TRACE(g.goal);
    const Lines commands = make_commands(std::string(g.goal) + " ARCH=arm64");
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), g.deps);
    EXPECT_TRUE(holds(commands, g.configure));
    EXPECT_TRUE(holds(commands, g.runs));
  }
  for (const char* refused : {"cross", "test ARCH=sparc64"}) {
    const ProgramRun dry = run_shell(std::string("make -n ") + refused, SOURCE_DIR);
    EXPECT_NE(dry.exit_code, 0) << refused;
    EXPECT_EQ(dry.output.find("install-deps"), std::string::npos) << refused << "\n" << dry.output;
  }
}

// The fuzzers, the benchmarks and the package each ask for their set.
TEST_F(MakeGoals, FuzzBenchAndPackageInstallTheirSets) {
  for (const char* set : {"fuzz", "bench", "package"}) {
    const Lines commands = make_commands(set);
    ASSERT_FALSE(commands.empty()) << set;
    EXPECT_EQ(commands.front(), std::string("scripts/install-deps build ") + set);
  }
}

}  // namespace
