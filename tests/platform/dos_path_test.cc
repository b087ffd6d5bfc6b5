/*
 * Checks how DOS paths are turned into host paths. resolve_dos_path runs against a real temporary
 * directory, which the fixture makes current and maps to drive C through DOS_DRIVE_C. It gives a
 * host path, or DOS code 3 with an errno where the host gave a reason. Both the current directory
 * and the environment belong to the whole process, so the fixture has to undo its changes.
 * split_dos_path needs no fixture, as its paths need not exist.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only, so separators, digits and other bytes of a path stay as they are.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void touch(const fs::path& path) {
  std::ofstream(path) << path.filename().string();
}

// Compares device and inode, so two spellings of one file count as the same, and a path that does
// not exist matches nothing.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A board directory: Mail/haldo.log, files whose names differ only in case,
// and the current directory set to it.
class DosPathTest : public testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("dospath");
    fs::create_directory(root / "Mail");
    touch(root / "Mail" / "haldo.log");
    // These pairs need a file system that tells case apart; elsewhere the second touch would write
    // to the first file again.
    touch(root / "Blt1");
    touch(root / "bLT1");
    touch(root / "Blt3");
    touch(root / "blt3");
    saved_cwd = fs::current_path();
    fs::current_path(root);
    ::setenv("DOS_DRIVE_C", root.c_str(), 1);
    ::unsetenv("DOS_DRIVE_Q");
  }
  void TearDown() override {
    // Leaves the directory before it is removed, so that the process is not left with a current
    // directory that is gone.
    fs::current_path(saved_cwd);
    ::unsetenv("DOS_DRIVE_C");
    fs::remove_all(root);
  }

  fs::path root;
  fs::path saved_cwd;
};

// The mapped drive and the current directory are the same place here, so paths with and without C:
// lead to one file. A leading slash or backslash without a drive starts at the host's root
// instead.
TEST_F(DosPathTest, ExistingFilesAreFoundThroughDrivesSeparatorsAndCase) {
  const std::string log = (root / "Mail" / "haldo.log").string();
  // Puts the directories above root in capitals too, so each part of the host path has to be
  // matched without regard to case.
  const std::string absolute_upper = upper(log);
  struct Case {
    std::string dos;
    std::string expected;  // an existing file the result must be
  } cases[] = {
      {"C:\\MAIL\\HALDO.LOG", log},
      {"c:\\mail\\haldo.log", log},
      {"C:/MAIL/HALDO.LOG", log},
      {"C:\\MAIL/HALDO.LOG", log},
      {"C:\\\\MAIL\\\\HALDO.LOG", log},
      {"C:MAIL\\HALDO.LOG", log},
      {"C:\\MAIL\\..\\MAIL\\.\\HALDO.LOG", log},
      {"MAIL\\HALDO.LOG", log},
      {".\\MAIL\\HALDO.LOG", log},
      {absolute_upper, log},
      {"\\" + absolute_upper.substr(1), log},
      {"C:\\MAIL\\", (root / "Mail").string()},
      {"C:", root.string()},
      {"C:\\", root.string()},
  };
  for (const Case& c : cases) {
    const Result<std::string> host = resolve_dos_path(c.dos);
    EXPECT_EQ(host.failure.code, 0) << c.dos;
    // Compares the files, not the spelling, so dots and doubled separators may be left in the
    // result.
    EXPECT_TRUE(same_file(host.value, c.expected)) << c.dos << " -> " << host.value;
  }
}

// Byte order puts capitals first: 'B' is 0x42 and 'b' 0x62, so of two inexact matches "Blt1" wins
// over "bLT1".
TEST_F(DosPathTest, ExactMatchWinsOtherwiseFirstInByteOrder) {
  struct Case {
    const char* dos;
    const char* expected;
  } cases[] = {
      {"BLT1", "Blt1"},                    // no exact match: "Blt1" < "bLT1"
      {"blt1", "Blt1"}, {"bLT1", "bLT1"},  // exact
      {"blt3", "blt3"},                    // exact, although "Blt3" sorts first
      {"BLT3", "Blt3"},
  };
  for (const Case& c : cases) {
    const Result<std::string> host = resolve_dos_path(std::string("C:\\") + c.dos);
    EXPECT_EQ(host.failure.code, 0) << c.dos;
    EXPECT_EQ(host.value, (root / c.expected).string()) << c.dos;
    // Without a drive the result stays relative: "BLT1" gives "Blt1", not a path under root.
    EXPECT_EQ(resolve_dos_path(c.dos).value, c.expected) << c.dos;
  }
}

// Directories take the spelling found on the host, while a last part that matches nothing is kept
// as typed: mail\New.Txt gives Mail/New.Txt. A missing file is no failure, so the result can be
// used to create it.
TEST_F(DosPathTest, NewFileKeepsItsNameInTheMatchedDirectory) {
  EXPECT_EQ(resolve_dos_path("C:\\MAIL\\MAIL.$$$").value, (root / "Mail" / "MAIL.$$$").string());
  EXPECT_EQ(resolve_dos_path("C:NEW.TXT").value, (root / "NEW.TXT").string());
  EXPECT_EQ(resolve_dos_path("mail\\New.Txt").value, "Mail/New.Txt");
  EXPECT_EQ(resolve_dos_path("NUL.TXT").value, "NUL.TXT");
}

// Every part before the last must be an existing directory: HALDO.LOG\X fails because haldo.log is
// a file. The value is empty on failure.
TEST_F(DosPathTest, MissingDirectoryAndUnmappedDriveAreError3) {
  for (const char* dos : {"C:\\NOPE\\HALDO.LOG", "NOPE\\HALDO.LOG", "C:\\MAIL\\HALDO.LOG\\X",
                          "Q:\\HALDO.LOG", "Q:", "q:HALDO.LOG", "1:\\X"}) {
    const Result<std::string> host = resolve_dos_path(dos);
    EXPECT_EQ(host.failure.code, 3) << dos;
    EXPECT_TRUE(host.value.empty()) << dos;
  }
  ::setenv("DOS_DRIVE_Q", "", 1);
  // A drive variable that is set but empty counts as no mapping.
  EXPECT_EQ(resolve_dos_path("Q:\\X").failure.code, 3);
}

// Why, as the host would say it: a directory that is missing, one that is
// no directory, or none at all for a drive refused before the disk is
// looked at.
TEST_F(DosPathTest, AFailureGivesTheHostsReasonWhereThereIsOne) {
  EXPECT_EQ(resolve_dos_path("C:\\NOPE\\HALDO.LOG").failure.host_errno, ENOENT);
  EXPECT_EQ(resolve_dos_path("C:\\MAIL\\HALDO.LOG\\X").failure.host_errno, ENOTDIR);
  EXPECT_EQ(resolve_dos_path("Q:\\HALDO.LOG").failure.host_errno, 0);
  EXPECT_EQ(resolve_dos_path("BL\x01T1").failure.host_errno, 0);
}

// A control byte would cut the host's path short ("BL\0T1" naming "BL") or
// reach a terminal: such a path names no file.
TEST_F(DosPathTest, APathWithAControlByteNamesNoFile) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of each literal; as a plain C string the first would end at
  // "BL" and the NUL would never be tested.
  for (const std::string& dos : {"BL\0T1"s, "C:\\MAIL\x1b[2J"s, "MAIL\tX"s, "X\x7f"s, "\x01"s}) {
    const Result<std::string> host = resolve_dos_path(dos);
    EXPECT_EQ(host.failure.code, 3) << testing::PrintToString(dos);
    EXPECT_TRUE(host.value.empty());
  }
  EXPECT_EQ(resolve_dos_path("C:\\MAIL\\\x80\xC4").failure.code,
            0);  // code page 437 letters are names
}

// The last part alone decides, before directory or drive matter: C:\NOPE\NUL and Q:NUL succeed
// although NOPE is missing and Q is unmapped. The whole part has to be NUL, so NUL.TXT is an
// ordinary file.
TEST_F(DosPathTest, NulInAnyCaseAndAnyDirectoryIsTheNullDevice) {
  for (const char* dos :
       {"NUL", "nul", "Nul", "C:\\MAIL\\NUL", "C:\\NOPE\\NUL", "Q:NUL", "a/nul"}) {
    EXPECT_TRUE(is_null_device(dos)) << dos;
    const Result<std::string> host = resolve_dos_path(dos);
    EXPECT_EQ(host.failure.code, 0) << dos;
    EXPECT_EQ(host.value, "/dev/null") << dos;
  }
  for (const char* dos : {"NUL.TXT", "NULL", "NUL\\X", "ANUL"}) {
    EXPECT_FALSE(is_null_device(dos)) << dos;
  }
}

// The three pieces joined give the path back, as dir keeps its separator or colon and ext its dot.
// Only a dot after the last separator counts: A\B.C/D has no extension, while X.TAR.GZ is cut at
// its second dot. A path that ends in a separator is all dir.
TEST(SplitDosPath, SplitsAtLastSeparatorOrColonAndLastDot) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\MAIL\\HALDO.LOG", "C:\\MAIL\\", "HALDO", ".LOG"},
      {"C:HALDO", "C:", "HALDO", ""},
      {"/srv/bbs/haldo.log", "/srv/bbs/", "haldo", ".log"},
      {"A\\B.C/D", "A\\B.C/", "D", ""},
      {"X.TAR.GZ", "", "X.TAR", ".GZ"},
      {"\\MAIL\\", "\\MAIL\\", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    DosPathParts parts = split_dos_path(c.path);
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
  }
}

}  // namespace
