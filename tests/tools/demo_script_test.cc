// The demo script on a chosen date and on the next month's first day, run
// with a PATH that has no faketime command: the script sets the programs'
// clock by preloading libfaketime itself, so the bulletins and the archive
// show the dates it was given. The build directory it is given holds links
// to the built programs, so that the demo's board lies in the test's own
// directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_path.h"
#include "support/commands.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// `text` without its ANSI colour codes (ESC [ ... m).
std::string without_colours(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      const size_t end = text.find('m', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

TEST(DemoScript, SetsTheDateAndTheRolloverWithoutTheFaketimeCommand) {
  fs::path work = make_temp_dir("vantole-demo");
  fs::path build = work / "build";
  fs::path commands = work / "commands";
  fs::create_directories(build);
  fs::create_directories(commands);
  for (const char* program : {"vantole", "pellidor", "lumivard", "mklog"})
    fs::create_symlink(build_path(program), build / program);
  link_host_commands(commands, kHostCommandDirs);
  fs::remove(commands / "faketime");
  RunOptions options;
  options.env = {{"PATH", commands.string()}};
  options.timeout_seconds = 60;
  const std::string demo = std::string(SOURCE_DIR) + "/scripts/demo " + build.string();

  struct Case {
    const char* arguments;
    const char* heading;  // the run's moment, in the Import bulletin's heading
    const char* archive;  // the run leaves it, when not empty
  };
  const Case cases[] = {
      {" '2027-01-15 12:00'", "Friday, 01-15-27, 12:00p", ""},
      {" '' 1", "Monday, 02-01-27, 08:30a", "VT020127.ZIP"},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_shell(demo + c.arguments, work, options);
    ASSERT_EQ(run.exit_code, 0) << c.arguments << ":\n" << run.output;
    EXPECT_NE(run.output.find("vantole ended with exit code 0"), std::string::npos)
        << c.arguments << ":\n"
        << run.output;
    EXPECT_NE(run.output.find("pellidor ended with exit code 0"), std::string::npos)
        << c.arguments << ":\n"
        << run.output;
    EXPECT_NE(without_colours(read_bytes(build / "demo/BLT1")).find(c.heading), std::string::npos)
        << c.arguments << ":\n"
        << run.output;
    if (*c.archive != '\0') {
      EXPECT_TRUE(fs::exists(build / "demo" / c.archive)) << c.arguments << ":\n" << run.output;
    }
  }

  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
