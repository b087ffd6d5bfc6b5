// The Debian package that `make package` builds with CPack: its files and
// their modes, its computed dependencies, lintian's verdict, the programs'
// hardening, and the programs run from the unpacked tree. Only where
// dpkg-deb exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/commands.h"
#include "support/e2e.h"
#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!have_command("dpkg-deb"))
      return;
    dir = make_temp_dir("package");
    const ProgramRun cpack = run_shell(std::string(CPACK_PROGRAM) + " --config " + BUILD_DIR +
                                           "/CPackConfig.cmake -B " + dir.string(),
                                       dir);
    ASSERT_EQ(cpack.exit_code, 0) << cpack.output;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".deb")
        deb = entry.path();
    }
  }
  static void TearDownTestSuite() {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  void SetUp() override {
    if (!have_command("dpkg-deb"))
      GTEST_SKIP() << "dpkg-deb is not installed";
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb";
  }

  static fs::path dir;
  static fs::path deb;
};

fs::path Package::dir;
fs::path Package::deb;

// Every file of the package, with its mode and owner, below /usr (the
// programs stripped, the manual pages and the changelog compressed).
TEST_F(Package, HoldsTheProgramsPagesAndExamples) {
  const ProgramRun contents = run_shell(
      "dpkg-deb --contents " + deb.string() + " | awk '$1 !~ /^d/ {print $1, $2, $6}'", dir);
  ASSERT_EQ(contents.exit_code, 0) << contents.output;
  const std::vector<std::string> expected = {
      "-rwxr-xr-x root/root ./usr/bin/lumivard",
      "-rwxr-xr-x root/root ./usr/bin/pellidor",
      "-rwxr-xr-x root/root ./usr/bin/vantole",
      "-rw-r--r-- root/root ./usr/share/doc/vantole/changelog.gz",
      "-rw-r--r-- root/root ./usr/share/doc/vantole/copyright",
      "-rw-r--r-- root/root ./usr/share/doc/vantole/examples/board/VANTOLE.CFG",
      "-rw-r--r-- root/root ./usr/share/doc/vantole/examples/board/VANTOLE.LUP",
      "-rwxr-xr-x root/root ./usr/share/doc/vantole/examples/nightly.sh",
      "-rw-r--r-- root/root ./usr/share/doc/vantole/examples/vantole-nightly.service",
      "-rw-r--r-- root/root ./usr/share/doc/vantole/examples/vantole-nightly.timer",
      "-rw-r--r-- root/root ./usr/share/lintian/overrides/vantole",
      "-rw-r--r-- root/root ./usr/share/man/man1/lumivard.1.gz",
      "-rw-r--r-- root/root ./usr/share/man/man1/pellidor.1.gz",
      "-rw-r--r-- root/root ./usr/share/man/man1/vantole.1.gz",
  };
  EXPECT_EQ(output_lines(contents.output), expected);
}

// The dependencies come from the libraries the programs link.
TEST_F(Package, DependsOnTheLinkedLibraries) {
  const ProgramRun depends = run_shell("dpkg-deb --field " + deb.string() + " Depends", dir);
  ASSERT_EQ(depends.exit_code, 0) << depends.output;
  for (const char* library : {"libc6", "libstdc++6", "libzip"})
    EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
}

// lintian, pedantic and with its experimental and information tags, has
// nothing to say: no error, no warning, no note on hardening or stripping.
// (Its one false note, on lumivard, is overridden by the package.)
TEST_F(Package, LintianHasNothingToSay) {
  if (!HARDENED_BUILD)
    GTEST_SKIP() << "a Debug, sanitizer or fuzz build is not hardened as the package ships";
  ASSERT_TRUE(have_command("lintian")) << "lintian is missing: run scripts/install-deps";
  const ProgramRun lintian = run_shell(
      "lintian --pedantic -E -I --fail-on error,warning,info,pedantic,experimental " + deb.string(),
      dir);
  EXPECT_EQ(lintian.exit_code, 0) << lintian.output;
  for (const std::string& line : output_lines(lintian.output))
    EXPECT_FALSE(line.size() > 2 && line[1] == ':' && line[2] == ' ') << line;
}

// Every program is hardened as Debian builds its packages, with immediate
// binding besides: position-independent, bound at start-up, its
// relocations read-only after that, with the stack protector, stripped of
// the .comment section; vantole and pellidor call the checked variants of
// the C library's functions (lumivard has no call that needs one).
// hardening-check, where it is installed, agrees (without the control-flow
// protection, which Debian 12's flags do not ask for).
TEST_F(Package, ProgramsAreHardened) {
  if (!HARDENED_BUILD)
    GTEST_SKIP() << "a Debug, sanitizer or fuzz build is not hardened as the package ships";
  ASSERT_TRUE(have_command("readelf")) << "readelf is missing: run scripts/install-deps";
  const fs::path root = dir / "hardened";
  const ProgramRun unpack = run_shell("dpkg -x " + deb.string() + " " + root.string(), dir);
  ASSERT_EQ(unpack.exit_code, 0) << unpack.output;
  const bool hardening_check = have_command("hardening-check");
  for (const std::string program : {"vantole", "pellidor", "lumivard"}) {
    const std::string path = (root / "usr/bin" / program).string();
    const ProgramRun header = run_shell("readelf --file-header " + path, dir);
    EXPECT_NE(header.output.find("DYN (Position-Independent Executable file)"), std::string::npos)
        << program << "\n"
        << header.output;
    const ProgramRun dynamic = run_shell("readelf --dynamic " + path, dir);
    EXPECT_NE(dynamic.output.find("BIND_NOW"), std::string::npos) << program << "\n"
                                                                  << dynamic.output;
    const ProgramRun segments = run_shell("readelf --program-headers --wide " + path, dir);
    EXPECT_NE(segments.output.find("GNU_RELRO"), std::string::npos) << program << "\n"
                                                                    << segments.output;
    const ProgramRun sections = run_shell("readelf --section-headers --wide " + path, dir);
    EXPECT_EQ(sections.output.find(".comment"), std::string::npos) << program << "\n"
                                                                   << sections.output;
    const ProgramRun symbols = run_shell("readelf --dyn-syms --wide " + path, dir);
    EXPECT_NE(symbols.output.find(" __stack_chk_fail"), std::string::npos) << program;
    if (program != "lumivard") {
      const ProgramRun checked =
          run_shell("readelf --dyn-syms --wide " + path +
                        " | grep -E ' UND __[a-z0-9_]+_chk(@|$)' | grep -v __stack_chk_fail",
                    dir);
      EXPECT_EQ(checked.exit_code, 0) << program << " calls no checked function\n"
                                      << symbols.output;
    }
    if (hardening_check) {
      const ProgramRun check =
          run_shell("hardening-check --nocfprotection " +
                        std::string(program == "lumivard" ? "--nofortify " : "") + path,
                    dir);
      EXPECT_EQ(check.exit_code, 0) << check.output;
    }
  }
}

// The package's description and its changelog name each of the three
// programs it holds.
TEST_F(Package, DescriptionAndChangelogNameTheThreePrograms) {
  const ProgramRun description =
      run_shell("dpkg-deb --field " + deb.string() + " Description", dir);
  ASSERT_EQ(description.exit_code, 0) << description.output;
  const fs::path root = dir / "changelog";
  const ProgramRun changelog =
      run_shell("dpkg -x " + deb.string() + " " + root.string() + " && gzip -dc " + root.string() +
                    "/usr/share/doc/vantole/changelog.gz",
                dir);
  ASSERT_EQ(changelog.exit_code, 0) << changelog.output;
  for (const char* program : {"vantole", "pellidor", "lumivard"}) {
    EXPECT_NE(description.output.find(std::string(program) + " "), std::string::npos)
        << program << "\n"
        << description.output;
    EXPECT_NE(changelog.output.find(std::string(program) + " "), std::string::npos)
        << program << "\n"
        << changelog.output;
  }
}

// Unpacked into a scratch root, the programs run from there.
TEST_F(Package, ProgramsRunFromTheUnpackedTree) {
  const fs::path root = dir / "root";
  const ProgramRun unpack = run_shell("dpkg -x " + deb.string() + " " + root.string(), dir);
  ASSERT_EQ(unpack.exit_code, 0) << unpack.output;
  const ProgramRun status = run_program((root / "usr/bin/vantole").string(), {"--version"}, dir);
  EXPECT_EQ(status.exit_code, 0);
  EXPECT_EQ(status.output, "vantole 3-B\n");
  const ProgramRun cleanup = run_program((root / "usr/bin/pellidor").string(), {"--version"}, dir);
  EXPECT_EQ(cleanup.exit_code, 0);
  EXPECT_EQ(cleanup.output, "pellidor 3-A\n");
  const ProgramRun viewer = run_program((root / "usr/bin/lumivard").string(), {"--version"}, dir);
  EXPECT_EQ(viewer.exit_code, 0);
  EXPECT_EQ(viewer.output, "lumivard 1.0\n");
}

// The packaged vantole on the packaged example board writes the bulletins
// that the x86-64 build writes (the fixtures), byte for byte: on every
// machine the package is built for, arm64 under emulation too.
TEST_F(Package, ItsVantoleWritesTheExampleBoardsBulletins) {
  const fs::path root = dir / "example";
  const ProgramRun unpack = run_shell("dpkg -x " + deb.string() + " " + root.string(), dir);
  ASSERT_EQ(unpack.exit_code, 0) << unpack.output;
  const fs::path board = dir / "example-board";
  fs::copy(root / "usr/share/doc/vantole/examples/board", board);
  write_bytes(board / "HALDO.LOG", generated_log(dir, {"--from", "12-01-26", "--to", "12-22-26",
                                                       "--until", "21:00", "--seed", "7"}));
  RunOptions options;
  options.faketime = "2026-12-22 21:30:00";
  const ProgramRun status =
      run_program((root / "usr/bin/vantole").string(), {"VANTOLE.CFG"}, board, options);
  EXPECT_EQ(status.exit_code, 0) << status.output;
  for (const char* name : {"BLT1", "BLT2", "BLT3", "RIMEIMP", "RIMEEXP", "FIDOIMP", "FIDOEXP",
                           "HOBBYIMP", "HOBBYEXP"}) {
    EXPECT_TRUE(read_bytes(board / name) ==
                read_bytes(fixture_path(std::string("package/example_board/") + name)))
        << name << " differs from the x86-64 build's";
  }
}

}  // namespace
