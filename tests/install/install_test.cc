// The install rules, as `make install PREFIX=/usr/local DESTDIR=...` runs
// them (stripped): every file in its place, the programs stripped and
// working on a board directory elsewhere, the installed manual pages shown
// by man, and `make uninstall` taking every file away again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/commands.h"
#include "support/emulator.h"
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
    const ProgramRun install = run_shell(
        std::string(CMAKE_PROGRAM) + " --install " + BUILD_DIR + " --prefix /usr/local --strip",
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

// The installed programs carry no symbol table, no debugging information
// and no compiler notes (.comment), and each one runs.
TEST_F(Install, ProgramsAreStripped) {
  ASSERT_TRUE(have_command("readelf")) << "readelf is missing: run scripts/install-deps";
  for (const char* program : {"vantole", "pellidor", "lumivard"}) {
    const std::string path = (prefix / "bin" / program).string();
    const ProgramRun sections = run_shell("readelf -S --wide " + path, root);
    ASSERT_EQ(sections.exit_code, 0) << sections.output;
    EXPECT_NE(sections.output.find(".text"), std::string::npos) << sections.output;
    for (const char* section : {".symtab", ".strtab", ".debug_", ".comment"})
      EXPECT_EQ(sections.output.find(section), std::string::npos)
          << program << " has " << section << "\n"
          << sections.output;
    const ProgramRun version = run_program(path, {"--version"}, root);
    EXPECT_EQ(version.exit_code, 0) << version.output;
    EXPECT_TRUE(version.output.starts_with(std::string(program) + " ")) << version.output;
  }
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
  // Under the emulator the script's shell can start the installed
  // programs only through launchers in their place.
  if (kUnderEmulator) {
    for (const char* program : {"vantole", "pellidor"}) {
      const fs::path real = bin / (std::string(program) + ".emulated");
      fs::rename(bin / program, real);
      write_bytes(bin / program, launcher_script(real.string()));
      fs::permissions(bin / program, fs::perms::owner_all);
    }
  }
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

// What is left below a root: every file and every directory.
std::vector<std::string> entries_below(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    found.push_back(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
  std::sort(found.begin(), found.end());
  return found;
}

// The text with every run of blanks and line ends made one space: CMake
// wraps its messages.
std::string squeezed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return out;
}

// `make uninstall` after `make install` with the same DESTDIR and PREFIX
// removes every installed file and the package's own directory, keeps a
// file of another program and the shared directories, and refuses another
// prefix or another DESTDIR without removing anything. The installation
// names its one component, so that CMake writes the list of its files to
// a file of this test's own (install_manifest_Unspecified.txt) rather than
// to the one every other installation of the build directory writes.
TEST(Uninstall, RemovesWhatTheInstallationPutThere) {
  const fs::path root = make_temp_dir("uninstall");
  const fs::path dest = root / "dest";
  fs::create_directories(dest / "usr/local/bin");
  write_bytes(dest / "usr/local/bin/other", "another program's\n");
  RunOptions options;
  options.env = {{"DESTDIR", dest.string()}};
  const ProgramRun install = run_shell(std::string(CMAKE_PROGRAM) + " --install " + BUILD_DIR +
                                           " --component Unspecified --prefix /usr/local --strip",
                                       root, options);
  ASSERT_EQ(install.exit_code, 0) << install.output;
  const std::vector<std::string> installed = entries_below(dest);
  ASSERT_EQ(files_below(dest / "usr/local").size(), kInstalledFiles.size() + 1);

  const std::string uninstall = std::string(CMAKE_PROGRAM) + " -D MANIFEST=" + BUILD_DIR +
                                "/install_manifest_Unspecified.txt -D PREFIX=";
  const ProgramRun other_prefix =
      run_shell(uninstall + "/opt/bbs -P " + BUILD_DIR + "/cmake_uninstall.cmake", root, options);
  EXPECT_NE(other_prefix.exit_code, 0) << other_prefix.output;
  EXPECT_NE(squeezed(other_prefix.output).find("uninstall with the PREFIX of the installation"),
            std::string::npos)
      << other_prefix.output;
  RunOptions other_options;
  other_options.env = {{"DESTDIR", (root / "elsewhere").string()}};
  const ProgramRun other_destdir = run_shell(
      uninstall + "/usr/local -P " + BUILD_DIR + "/cmake_uninstall.cmake", root, other_options);
  EXPECT_NE(other_destdir.exit_code, 0) << other_destdir.output;
  EXPECT_NE(squeezed(other_destdir.output).find("uninstall with the DESTDIR of the installation"),
            std::string::npos)
      << other_destdir.output;
  EXPECT_EQ(entries_below(dest), installed);

  const ProgramRun removed =
      run_shell(uninstall + "/usr/local -P " + BUILD_DIR + "/cmake_uninstall.cmake", root, options);
  EXPECT_EQ(removed.exit_code, 0) << removed.output;
  const std::vector<std::string> left = {
      "usr/",
      "usr/local/",
      "usr/local/bin/",
      "usr/local/bin/other",
      "usr/local/share/",
      "usr/local/share/doc/",
      "usr/local/share/man/",
      "usr/local/share/man/man1/",
  };
  EXPECT_EQ(entries_below(dest), left);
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
