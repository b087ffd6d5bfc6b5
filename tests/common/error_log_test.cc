#include "common/error_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/dates.h"
#include "platform/failure.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

class ErrorLogTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_cwd = std::filesystem::current_path();
    dir = make_temp_dir("error-log");
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // The directory must be left before it is removed, and the current directory is shared by the
    // whole process, so later tests need the old one back.
    std::filesystem::current_path(saved_cwd);
    std::filesystem::remove_all(dir);
  }
  std::string file(const std::string& name) {
    // Binary mode keeps the carriage returns, which the comparisons with DOS lines need.
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir;
  std::filesystem::path saved_cwd;
  std::vector<UnwrittenFile> unwritten;
};

// The width of the separator is the program's; a new file starts with one
// separator, and each record ends with one.
TEST_F(ErrorLogTest, RecordsStandBetweenSeparatorsOfTheGivenWidth) {
  const std::string stars(70, '*');
  const ErrorLog log{"CLEAN.ERR", 70};
  append_record(log, {"first", "line two"}, unwritten);
  append_record(log, {"second"}, unwritten);
  EXPECT_EQ(file("CLEAN.ERR"), dos_lines({stars, "first", "line two", stars, "second", stars}));
}

TEST_F(ErrorLogTest, AnExistingFileIsAppendedTo) {
  std::ofstream(dir / "OLD.ERR", std::ios::binary) << "kept\r\n";
  append_record({"OLD.ERR", 3}, {"new"}, unwritten);
  EXPECT_EQ(file("OLD.ERR"), dos_lines({"kept", "new", "***"}));
}

// An empty file, as a new one, gets its first separator; one with records
// is never emptied, even when it cannot be read.
TEST_F(ErrorLogTest, AnEmptyFileGetsItsSeparatorAndNoneIsEmptied) {
  std::ofstream(dir / "EMPTY.ERR", std::ios::binary);
  append_record({"EMPTY.ERR", 4}, {"first"}, unwritten);
  EXPECT_EQ(file("EMPTY.ERR"), dos_lines({"****", "first", "****"}));

  std::ofstream(dir / "LOCKED.ERR", std::ios::binary) << "earlier records\r\n";
  std::filesystem::permissions(dir / "LOCKED.ERR", std::filesystem::perms::owner_write);
  append_record({"LOCKED.ERR", 4}, {"later"}, unwritten);
  std::filesystem::permissions(dir / "LOCKED.ERR", std::filesystem::perms::owner_all);
  EXPECT_EQ(file("LOCKED.ERR"), dos_lines({"earlier records", "later", "****"}));
}

// A file that cannot be written ends the run with its DOS code and is kept,
// with the host's reason, for the line on standard error: under the host
// path opened, or the DOS path where that names no host file.
TEST_F(ErrorLogTest, FailureToWriteEndsWithItsDosCodeAndKeepsTheReason) {
  std::filesystem::create_directory(dir / "DIR.ERR");
  const struct {
    const char* path;
    int code;
    const char* shown;
    int host_errno;
  } cases[] = {
      {"NOSUCH\\X.ERR", kPathNotFound, "NOSUCH\\X.ERR", ENOENT},
      {"dir.err", kAccessDenied, "DIR.ERR", EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    unwritten.clear();
    EXPECT_EQ(run_to_end([&] { append_record({c.path, 62}, {"x"}, unwritten); }), c.code);
    ASSERT_EQ(unwritten.size(), 1u);
    EXPECT_EQ(unwritten[0].dos_path, c.path);
    EXPECT_EQ(unwritten[0].host_path, c.shown);
    EXPECT_EQ(unwritten[0].host_errno, c.host_errno);
  }
}

// The record of an abnormal end may fail on the file a record writer failed
// on, under another name: the file is kept once, as it was named first.
TEST_F(ErrorLogTest, EachUnwrittenFileIsKeptOnce) {
  std::filesystem::create_directory(dir / "VANTOLE.ERR");
  std::filesystem::create_directory(dir / "OTHER.ERR");
  const std::string absolute = upper_case((dir / "VANTOLE.ERR").string());
  for (const std::string& path : {absolute, std::string("VANTOLE.ERR"), absolute,
                                  std::string("OTHER.ERR"), std::string("VANTOLE.ERR")})
    run_to_end([&] { append_record({path, 62}, {"x"}, unwritten); });
  ASSERT_EQ(unwritten.size(), 2u);
  EXPECT_EQ(unwritten[0].host_path, (dir / "VANTOLE.ERR").string());
  EXPECT_EQ(unwritten[1].host_path, "OTHER.ERR");
  // A record that is written adds nothing.
  append_record({"GOOD.ERR", 62}, {"x"}, unwritten);
  EXPECT_EQ(unwritten.size(), 2u);
}

TEST(UnwrittenFileLine, NamesTheProgramTheFileAndTheReason) {
  EXPECT_EQ(unwritten_file_line(
                "vantole", {"/USR/LOCAL/BIN\\VANTOLE.ERR", "/usr/local/bin/VANTOLE.ERR", EACCES}),
            "vantole: cannot write /usr/local/bin/VANTOLE.ERR: Permission denied");
  EXPECT_EQ(unwritten_file_line("pellidor", {"PELLIDOR.ERR", "PELLIDOR.ERR", ENOSPC}),
            "pellidor: cannot write PELLIDOR.ERR: No space left on device");
}

TEST(TerminationLines, UserBreakOrTheCodeToReport) {
  std::vector<std::string> lines = {"own line"};
  // The lines go after those already present. A user break gets words in place of an error number.
  add_termination_lines(lines, "08-15-95", "14:03:22", kUserBreak);
  EXPECT_EQ(lines, (std::vector<std::string>{"own line", "Termination Error: 08-15-95 - 14:03:22",
                                             "User Termination"}));
  // Emptied first, since the next call appends too.
  lines.clear();
  add_termination_lines(lines, "05-14-95", "10:42p", kArithmeticOverflow);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Termination Error: 05-14-95 - 10:42p", "Program Error: 215",
                                      "This information should be reported to author",
                                      "with as much detail as is possible..."}));
}

TEST(ErrorMessage, CutTo79Characters) {
  EXPECT_EQ(error_message_text(std::string(90, 'm')), std::string(79, 'm'));
  EXPECT_EQ(error_message_text("short"), "short");
}

}  // namespace
