#include "platform/append_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/failure.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

class AppendFileTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_cwd = fs::current_path();
    dir = make_temp_dir("append");
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(saved_cwd);
    fs::remove_all(dir);
  }
  std::string file(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
  fs::path saved_cwd;
};

// The first bytes go only into a file that is empty: a new one, or one
// left empty; a file with bytes is only added to.
TEST_F(AppendFileTest, AnEmptyFileGetsTheFirstBytes) {
  std::string host_path;
  EXPECT_TRUE(append_to_end("NEW.ERR", "head|", "one|", host_path).ok());
  EXPECT_TRUE(append_to_end("new.err", "head|", "two|", host_path).ok());
  EXPECT_EQ(host_path, "NEW.ERR");
  EXPECT_EQ(file("NEW.ERR"), "head|one|two|");
  std::ofstream(dir / "EMPTY.ERR", std::ios::binary);
  EXPECT_TRUE(append_to_end("EMPTY.ERR", "head|", "one|", host_path).ok());
  EXPECT_EQ(file("EMPTY.ERR"), "head|one|");
}

// A failure gives its DOS code with what the host said and the host path
// opened; a DOS path that names no host file has no host path.
TEST_F(AppendFileTest, AFailureKeepsTheHostPathAndErrno) {
  fs::create_directory(dir / "Dir.err");
  ::unsetenv("DOS_DRIVE_Q");
  const struct {
    const char* path;
    int code;
    int host_errno;
    const char* host_path;
  } cases[] = {
      {"DIR.ERR", kAccessDenied, EISDIR, "Dir.err"},
      {"/DEV/FULL", kWriteFault, ENOSPC, "/dev/full"},
      {"NOSUCH\\X.ERR", kPathNotFound, ENOENT, ""},
      {"Q:\\X.ERR", kPathNotFound, ENOENT, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string host_path = "left over";
    const Result<void> appended = append_to_end(c.path, "head|", "one|", host_path);
    EXPECT_EQ(appended.failure.code, c.code);
    EXPECT_EQ(appended.failure.host_errno, c.host_errno);
    EXPECT_EQ(host_path, c.host_path);
  }
}

}  // namespace
