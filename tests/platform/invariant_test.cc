#include "platform/invariant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/commands.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// The tests run in a build that checks: a check that holds goes on, a
// broken one aborts the process and says where it is.
TEST(InvariantDeathTest, ABrokenInvariantAbortsWithItsPlace) {
  ASSERT_TRUE(kInvariantsChecked) << "the tests' build must check its invariants";
  check_invariant(true);
  EXPECT_DEATH(check_invariant(false), "invariant broken at .*invariant_test\\.cc:[0-9]+ in ");
}

// Every file of a Release build (make install, make package, make bench) is
// compiled with the checks off, every file of the other build types with
// them on: what CMake gives the compiler, read from a configured tree.
TEST(Invariants, OnlyAReleaseBuildGoesWithout) {
  const struct {
    const char* type;
    const char* definition;
  } builds[] = {
      {"Release", "-DVANTOLE_CHECK_INVARIANTS=0"},
      {"RelWithDebInfo", "-DVANTOLE_CHECK_INVARIANTS=1"},
      {"Debug", "-DVANTOLE_CHECK_INVARIANTS=1"},
  };
  for (const auto& build : builds) {
    SCOPED_TRACE(build.type);
    const std::filesystem::path dir = make_temp_dir("invariants");
    const ProgramRun configure =
        run_shell(std::string(CMAKE_PROGRAM) + " -S " + SOURCE_DIR + " -B " + dir.string() +
                      " -DCMAKE_BUILD_TYPE=" + build.type + " -DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                  dir);
    ASSERT_EQ(configure.exit_code, 0) << configure.output;
    const std::string commands = read_bytes(dir / "compile_commands.json");
    size_t compiled = 0;
    size_t with_definition = 0;
    for (size_t at = commands.find("\"command\":"); at != std::string::npos;
         at = commands.find("\"command\":", at + 1)) {
      const std::string command = commands.substr(at, commands.find('\n', at) - at);
      ++compiled;
      with_definition += command.find(build.definition) != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(compiled, 100u);
    EXPECT_EQ(with_definition, compiled);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
