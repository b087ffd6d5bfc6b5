// The install rules, as `make install PREFIX=/usr/local DESTDIR=...` runs
// them: every file in its place, the installed programs working on a board
// directory elsewhere, and the installed manual pages shown by man.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/commands.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// What the installation holds below its prefix: each file with whether it
// is executable.
struct InstalledFile {
  std::string path;
  bool executable;
  bool operator==(const InstalledFile&) const = default;
};

const std::vector<InstalledFile> kInstalledFiles = {
    {"bin/lumivard", true},
    {"bin/pellidor", true},
    {"bin/vantole", true},
    {"share/doc/vantole/changelog.gz", false},
    {"share/doc/vantole/copyright", false},
    {"share/doc/vantole/examples/board/VANTOLE.CFG", false},
    {"share/doc/vantole/examples/board/VANTOLE.LUP", false},
    {"share/doc/vantole/examples/nightly.sh", true},
    {"share/doc/vantole/examples/vantole-nightly.service", false},
    {"share/doc/vantole/examples/vantole-nightly.timer", false},
    {"share/man/man1/lumivard.1.gz", false},
    {"share/man/man1/pellidor.1.gz", false},
    {"share/man/man1/vantole.1.gz", false},
};

std::vector<InstalledFile> files_below(const fs::path& root) {
  std::vector<InstalledFile> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory())
      continue;
    const fs::perms perms = entry.status().permissions();
    found.push_back({fs::relative(entry.path(), root).string(),
                     (perms & fs::perms::owner_exec) != fs::perms::none});
  }
  std::sort(found.begin(), found.end(),
            [](const InstalledFile& a, const InstalledFile& b) { return a.path < b.path; });
  return found;
}

class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = make_temp_dir("install");
    RunOptions options;
    options.env = {{"DESTDIR", (root / "dest").string()}};
    const ProgramRun install =
        run_shell(std::string(CMAKE_PROGRAM) + " --install " + BUILD_DIR + " --prefix /usr/local",
                  root, options);
    ASSERT_EQ(install.exit_code, 0) << install.output;
    prefix = root / "dest" / "usr" / "local";
  }
  static void TearDownTestSuite() { fs::remove_all(root); }

  static fs::path root;
  static fs::path prefix;
};

fs::path Install::root;
fs::path Install::prefix;

// Below the prefix and nowhere else.
TEST_F(Install, PutsEveryFileInItsPlace) {
  EXPECT_EQ(files_below(prefix), kInstalledFiles);
  EXPECT_EQ(files_below(root / "dest").size(), kInstalledFiles.size());
}

// The installed programs on a board of their own: vantole, started from
// the board's directory, finds its configuration there through VANTOLE
// (its executable is neither in that directory nor on PATH) and writes the
// same bulletins and records as the build does; pellidor trims the log.
TEST_F(Install, InstalledProgramsRunABoardElsewhere) {
  const fs::path board = root / "board";
  fs::create_directories(board);
  fs::create_directories(root / "empty");
  write_bytes(board / "VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  write_bytes(board / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  RunOptions options;
  options.faketime = kToday;
  options.env = {{"VANTOLE", board.string()}, {"PATH", (root / "empty").string()}};

  const ProgramRun status =
      run_program((prefix / "bin" / "vantole").string(), {"VANTOLE.CFG"}, board, options);
  EXPECT_EQ(status.exit_code, 0) << status.output;
  for (const char* name : {"BLT1", "BLT2", "BLT3", "VANTOLE.ERR"})
    EXPECT_EQ(read_bytes(board / name), read_bytes(fixture_path(std::string("e2e/PCB/") + name)))
        << name;

  const ProgramRun cleanup =
      run_program((prefix / "bin" / "pellidor").string(), {"HALDO.LOG"}, board, options);
  EXPECT_EQ(cleanup.exit_code, 0) << cleanup.output;
  EXPECT_NE(read_bytes(board / "HALDO.LOG").find("End Of New Import Data"), std::string::npos);
  EXPECT_FALSE(file_exists(board / "PELLIDOR.ERR"));
}

// The nightly script of `make install PREFIX=...` finds the programs of
// that installation under cron's PATH (/usr/bin:/bin): its PROGRAMS
// default is the installation's bin directory, put in front of PATH. (Here
// the installed vantole is wrapped, so that a package's /usr/bin/vantole
// could not stand in for it.)
TEST(NightlyScript, FindsTheInstalledProgramsUnderCronsPath) {
  const fs::path root = make_temp_dir("nightly-install");
  const fs::path prefix = root / "opt" / "bbs";
  const ProgramRun install = run_shell(
      std::string(CMAKE_PROGRAM) + " --install " + BUILD_DIR + " --prefix " + prefix.string(),
      root);
  ASSERT_EQ(install.exit_code, 0) << install.output;
  const fs::path bin = prefix / "bin";
  fs::rename(bin / "vantole", bin / "vantole.real");
  write_bytes(bin / "vantole", "#!/bin/sh\necho ran >\"" + (root / "wrapped").string() +
                                   "\"\nexec \"" + (bin / "vantole.real").string() + "\" \"$@\"\n");
  fs::permissions(bin / "vantole", fs::perms::owner_all);

  const fs::path board = root / "board";
  fs::create_directories(board);
  write_bytes(board / "VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  write_bytes(board / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  RunOptions options;
  options.faketime = kToday;
  options.env = {{"PATH", "/usr/bin:/bin"}, {"BOARD", board.string()}, {"TOSSER", "true"}};
  const ProgramRun nightly =
      run_program((prefix / "share" / "doc" / "vantole" / "examples" / "nightly.sh").string(), {},
                  root, options);
  EXPECT_EQ(nightly.exit_code, 0) << nightly.output;
  EXPECT_TRUE(file_exists(root / "wrapped"));
  for (const char* name : {"BLT1", "BLT2", "BLT3"})
    EXPECT_EQ(read_bytes(board / name), read_bytes(fixture_path(std::string("e2e/PCB/") + name)))
        << name;
  EXPECT_NE(read_bytes(board / "HALDO.LOG").find("End Of New Import Data"), std::string::npos);
  fs::remove_all(root);
}

// man shows each installed page, compressed as it is, without a warning.
TEST_F(Install, ManShowsTheInstalledPages) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  RunOptions options;
  options.env = {{"MANPAGER", "cat"}, {"MANWIDTH", "80"}};
  for (const char* program : {"vantole", "pellidor", "lumivard"}) {
    const fs::path page = prefix / "share" / "man" / "man1" / (std::string(program) + ".1.gz");
    const ProgramRun shown = run_shell("man -l " + page.string(), root, options);
    EXPECT_EQ(shown.exit_code, 0) << shown.output;
    EXPECT_NE(shown.output.find(std::string(program) + " -"), std::string::npos) << shown.output;
    EXPECT_EQ(shown.output.find("warning"), std::string::npos) << shown.output;
  }
}

}  // namespace
