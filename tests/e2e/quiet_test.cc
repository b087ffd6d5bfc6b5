// -q and --quiet of both programs, run for real: each case runs on two
// boards set up alike, once with the option and once without, and the quiet
// run must leave every file, every record, standard error and the exit code
// as the other does, with nothing at all on standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/status_board.h"
#include "support/e2e.h"
#include "support/paths.h"
#include "support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

const char* const kFirstOfFebruary = "1994-02-01 10:00:00";
const char* const kAugust15 = "1995-08-15 14:03:22";

// What a run leaves in its directory, below it too: the bytes of every
// file, an archive as the names and bytes of its entries (its own bytes
// hold the time its entries were written), a directory as a name. The link
// to the program is left out.
std::map<std::string, std::string> board_files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink())
      continue;
    if (entry.is_directory()) {
      files[name] = "(directory)";
    } else if (name.ends_with(".ZIP")) {
      for (const ZipEntry& zipped : zip_entries(entry.path()))
        files[name + ":" + zipped.name] = zipped.bytes;
    } else {
      files[name] = read_bytes(entry.path());
    }
  }
  return files;
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void put(const Board& board, const std::string& name, const std::string& bytes) {
  fs::create_directories((board.dir / name).parent_path());
  write_bytes(board.dir / name, bytes);
}

// The boards of the cases.

void daily_board(const Board& board) {
  put(board, "VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put(board, "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
}

// January's log read on the first of February, with January's bulletins.
void rollover_board(const Board& board) {
  daily_board(board);
  put(board, "HALDO.LOG",
      dos_lines({"01-28-94 10:00:00 Tossing mail", "01-28-94 10:00:01 Area GENERAL ... 5 messages",
                 "01-31-94 22:00:01 Area GENERAL: 2 message(s)", "02-01-94 00:01:00 Tossing mail",
                 "02-01-94 00:01:01 Area GENERAL ... 4 messages"}));
  for (const char* bulletin : {"BLT1", "BLT2", "BLT3"})
    put(board, bulletin, "January's " + std::string(bulletin) + "\r\n");
}

// The error file cannot be written: a directory stands in its place.
void unwritable_records_board(const Board& board) {
  fs::create_directory(board.dir / "VANTOLE.ERR");
  fs::create_directory(board.dir / "PELLIDOR.ERR");
}

void missing_log_board(const Board& board) {
  put(board, "VANTOLE.CFG", config_text("ANSI", "NORMAL", "MAIL\\HALDO.LOG"));
  fs::create_directory(board.dir / "MAIL");
}

void old_days_board(const Board& board) {
  put(board, "HALDO.LOG",
      dos_lines({"08-14-95 23:59:10 Scanning for mail",
                 "08-14-95 23:59:11 Area BETA ... 3 messages",
                 "08-14-95 23:59:13 Area BETA: 5 messages",
                 "08-15-95 00:12:40 Area BETA ... 1 message"}));
}

void only_today_board(const Board& board) {
  put(board, "HALDO.LOG",
      dos_lines({"08-15-95 00:12:40 Tossing mail", "08-15-95 00:12:41 Area BETA ... 1 message"}));
}

void month_crossing_board(const Board& board) {
  put(board, "HALDO.LOG",
      dos_lines({"07-30-95 08:00:00 Tossing mail", "07-30-95 08:00:01 Area BETA ... 1 message",
                 "08-01-95 08:00:00 Area BETA ... 2 messages"}));
}

void empty_board(const Board&) {}

struct QuietCase {
  const char* name;
  const char* program;            // VANTOLE_BINARY or PELLIDOR_BINARY
  std::vector<std::string> args;  // after the option
  const char* when;
  void (*set_up)(const Board& board);
  int exit_code;
  // What shows that the run did its work: a file it leaves (a name of
  // board_files, or "standard error") and a text in it.
  const char* evidence_file;
  const char* evidence;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
  *os << c.name;
}

class Quiet : public ::testing::TestWithParam<QuietCase> {};

TEST_P(Quiet, WritesNothingAndChangesNothingElse) {
  const QuietCase& c = GetParam();
  const auto run_on_board = [&](const std::vector<std::string>& options) {
    const Board board = make_board();
    c.set_up(board);
    RunOptions run;
    run.faketime = c.when;
    run.standard_error = StandardError::kCaptured;
    std::vector<std::string> args = options;
    args.insert(args.end(), c.args.begin(), c.args.end());
    // vantole finds its own directory beside its link in the board; pellidor
    // needs none.
    const std::string program = c.program == std::string(VANTOLE_BINARY) ? "./vantole" : c.program;
    ProgramRun result = run_program(program, args, board.dir, run);
    // A line on standard error names the error file by its place.
    result.errors = replaced(result.errors, fs::canonical(board.dir).string(), "BOARD");
    result.errors = replaced(result.errors, board.dir.string(), "BOARD");
    std::map<std::string, std::string> files = board_files(board.dir);
    files["standard error"] = result.errors;
    remove_board(board);
    return std::pair(result, files);
  };
  const auto [shown, shown_files] = run_on_board({});
  EXPECT_EQ(shown.exit_code, c.exit_code);
  EXPECT_NE(shown.output, "");
  ASSERT_TRUE(shown_files.contains(c.evidence_file)) << c.evidence_file;
  EXPECT_NE(shown_files.at(c.evidence_file).find(c.evidence), std::string::npos)
      << shown_files.at(c.evidence_file);
  for (const char* option : {"-q", "--quiet"}) {
    SCOPED_TRACE(option);
    const auto [quiet, quiet_files] = run_on_board({option});
    EXPECT_EQ(quiet.exit_code, shown.exit_code);
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(quiet_files, shown_files);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Quiet,
    ::testing::Values(QuietCase{"VantoleDaily",
                                VANTOLE_BINARY,
                                {"VANTOLE.CFG"},
                                kToday,
                                daily_board,
                                0,
                                "BLT3",
                                "The Last Rime Import Mail was"},
                      QuietCase{"VantoleRollover",
                                VANTOLE_BINARY,
                                {"VANTOLE.CFG"},
                                kFirstOfFebruary,
                                rollover_board,
                                0,
                                "VT020194.ZIP:HALDO.LOG",
                                "01-28-94 10:00:00"},
                      // A usage error: the record quotes the configuration argument alone.
                      QuietCase{"VantoleMissingConfiguration",
                                VANTOLE_BINARY,
                                {"MISSING.CFG"},
                                kToday,
                                daily_board,
                                1,
                                "VANTOLE.ERR",
                                "Command Line: VANTOLE MISSING.CFG\r\n"},
                      QuietCase{"VantoleNoConfiguration",
                                VANTOLE_BINARY,
                                {},
                                kToday,
                                daily_board,
                                1,
                                "VANTOLE.ERR",
                                "No configuration file used"},
                      QuietCase{"VantoleMissingLog",
                                VANTOLE_BINARY,
                                {"VANTOLE.CFG"},
                                kToday,
                                missing_log_board,
                                1,
                                "VANTOLE.ERR",
                                "Unable to locate MAIL\\HALDO.LOG"},
                      // A record that cannot be written is an access denied (5), with the
                      // line on standard error that names the error file.
                      QuietCase{"VantoleUnwritableRecords",
                                VANTOLE_BINARY,
                                {"MISSING.CFG"},
                                kToday,
                                unwritable_records_board,
                                5,
                                "standard error",
                                "vantole: cannot write "},
                      QuietCase{"PellidorTrim",
                                PELLIDOR_BINARY,
                                {"HALDO.LOG"},
                                kAugust15,
                                old_days_board,
                                0,
                                "HALDO.LOG",
                                "End Of New Import Data"},
                      QuietCase{"PellidorOnlyToday",
                                PELLIDOR_BINARY,
                                {"haldo.log"},
                                kAugust15,
                                only_today_board,
                                0,
                                "HALDO.LOG",
                                "08-15-95 00:12:40 Tossing mail"},
                      QuietCase{"PellidorRolloverRequired",
                                PELLIDOR_BINARY,
                                {"HALDO.LOG"},
                                "1995-08-01 10:00:00",
                                month_crossing_board,
                                0,
                                "HALDO.LOG",
                                "07-30-95 08:00:00"},
                      QuietCase{"PellidorMissingLog",
                                PELLIDOR_BINARY,
                                {"NOLOG"},
                                kAugust15,
                                empty_board,
                                1,
                                "PELLIDOR.ERR",
                                "Command Line: PELLIDOR NOLOG\r\n"},
                      QuietCase{"PellidorNoLog",
                                PELLIDOR_BINARY,
                                {},
                                kAugust15,
                                empty_board,
                                1,
                                "PELLIDOR.ERR",
                                "No command line option entered"},
                      QuietCase{"PellidorUnwritableRecords",
                                PELLIDOR_BINARY,
                                {"NOLOG"},
                                kAugust15,
                                unwritable_records_board,
                                5,
                                "standard error",
                                "pellidor: cannot write "}),
    [](const auto& info) { return std::string(info.param.name); });

// On a terminal a quiet run sends the terminal nothing: not the question
// for the cursor row, not a colour, not the cursor hidden and shown again.
TEST(QuietOnATerminal, SendsNoByte) {
  const Board board = make_board();
  daily_board(board);
  TerminalOptions options;
  options.run.faketime = kToday;
  options.answer_row = 3;
  // vantole first: pellidor then condenses the days before today.
  for (const char* program : {"./vantole", PELLIDOR_BINARY}) {
    SCOPED_TRACE(program);
    const std::string arg = program == std::string("./vantole") ? "VANTOLE.CFG" : "HALDO.LOG";
    const ProgramRun result = run_on_terminal(program, {"-q", arg}, board.dir, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, "");
  }
  remove_board(board);
}

}  // namespace
