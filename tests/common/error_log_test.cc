/*
 * Checks the error files that the programs append their records to, and the lines that describe
 * how a run ended. The file tests work in a fresh temporary directory made the current one,
 * because the log names are relative. They compare whole files byte for byte, so line ends and
 * separators count as well as the text.
 */
#include "common/error_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
};

// The width of the separator is the program's; a new file starts with one
// separator, and each record ends with one.
TEST_F(ErrorLogTest, RecordsStandBetweenSeparatorsOfTheGivenWidth) {
  const std::string stars(70, '*');
  const ErrorLog log{"CLEAN.ERR", 70};
  append_record(log, {"first", "line two"});
  // The separator that closed the first record also opens this one, so only one row of stars
  // stands between them.
  append_record(log, {"second"});
  EXPECT_EQ(file("CLEAN.ERR"), dos_lines({stars, "first", "line two", stars, "second", stars}));
}

TEST_F(ErrorLogTest, AnExistingFileIsAppendedTo) {
  std::ofstream(dir / "OLD.ERR", std::ios::binary) << "kept\r\n";
  append_record({"OLD.ERR", 3}, {"new"});
  EXPECT_EQ(file("OLD.ERR"), dos_lines({"kept", "new", "***"}));
}

// An empty file, as a new one, gets its first separator; one with records
// is never emptied, even when it cannot be read.
TEST_F(ErrorLogTest, AnEmptyFileGetsItsSeparatorAndNoneIsEmptied) {
  // The unnamed stream creates the file and closes it at once, leaving it with no bytes.
  std::ofstream(dir / "EMPTY.ERR", std::ios::binary);
  append_record({"EMPTY.ERR", 4}, {"first"});
  EXPECT_EQ(file("EMPTY.ERR"), dos_lines({"****", "first", "****"}));

  std::ofstream(dir / "LOCKED.ERR", std::ios::binary) << "earlier records\r\n";
  // Write permission alone lets an ordinary user append but not read, so a failed read must not be
  // taken for an empty file.
  std::filesystem::permissions(dir / "LOCKED.ERR", std::filesystem::perms::owner_write);
  append_record({"LOCKED.ERR", 4}, {"later"});
  // Reading is allowed again so that the check below can open the file.
  std::filesystem::permissions(dir / "LOCKED.ERR", std::filesystem::perms::owner_all);
  EXPECT_EQ(file("LOCKED.ERR"), dos_lines({"earlier records", "later", "****"}));
}

TEST_F(ErrorLogTest, FailureToWriteEndsWithItsDosCode) {
  EXPECT_EQ(run_to_end([] { append_record({"NOSUCH\\X.ERR", 62}, {"x"}); }), kPathNotFound);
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
