// Whole runs of build/vantole (and of build/pellidor where the console is
// the same) on a pseudo-terminal, played on a small VT screen: the closing
// screen, keys typed ahead, a run in the background, terminals of fewer
// than 25 rows, words drawn while the program waits, and terminals of fewer
// than 80 columns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/paths.h"
#include "support/vt_screen.h"

namespace {

const char* kBash = "/bin/bash";

// A board with the example log and a configuration beside the program.
Board lantern_board() {
  Board board = make_board();
  write_bytes(board.dir / "VANTOLE.CFG",
              dos_lines({"The Lantern Room BBS", "x", "Rime", "HALDO.LOG", "BLT1", "BLT2", "BLT3",
                         "PCB", "BRIGHT"}));
  write_bytes(board.dir / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  return board;
}

// An 80 x 25 terminal under a UTF-8 locale whose cursor is on row 5, on the
// board's evening.
TerminalOptions sysop_terminal() {
  TerminalOptions options;
  options.run.faketime = "2026-12-22 21:30:00";
  options.run.env = {{"LANG", "C.UTF-8"}};
  options.answer_row = 5;
  return options;
}

TEST(StatusTerminal, ShowsTheClosingLineOnTheProgressRowAboveTheBanner) {
  Board board = lantern_board();
  const ProgramRun run = run_on_terminal("./vantole", {"VANTOLE.CFG"}, board.dir, sysop_terminal());
  remove_board(board);
  const std::string& output = run.output;

  EXPECT_EQ(run.exit_code, 0);
  size_t hidden = output.find("\x1b[?25l");
  size_t working = output.find("Working!");
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_LT(hidden, working);
  EXPECT_NE(output.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[?25h"), output.rfind("All finished"));
  EXPECT_NE(output.rfind("\x1b[0m"), std::string::npos);

  VtScreen screen;
  play(screen, output);
  // Row 5 was the cursor's row at start and stays empty; row 6 is the
  // progress row; the banner fills rows 7 to 11; the prompt comes on row 12.
  EXPECT_EQ(row_utf8(screen, 5), "");
  EXPECT_EQ(row_utf8(screen, 6), "   All finished with BLT1, BLT2 and BLT3");
  EXPECT_EQ(row_utf8(screen, 7), "┌───────────────────────┬──────────────────────┐");
  EXPECT_EQ(row_utf8(screen, 8), "│  Network Mail Status  │  Norvix Version 3-B  │");
  EXPECT_EQ(row_utf8(screen, 11), "└──────────────────────────────────────────────┘");
  EXPECT_EQ(screen.row, 12);
  EXPECT_EQ(screen.col, 1);
}

// ---- the terminal of a sysop at the keyboard ----

// Whether keys given back to the terminal reach its input: the kernel may
// allow that only to the system's administrator.
bool keys_can_be_given_back() {
  if (::geteuid() == 0)
    return true;
  std::string legacy = read_bytes("/proc/sys/dev/tty/legacy_tiocsti");
  return legacy.empty() || legacy[0] != '0';
}

}  // namespace

// Keys the sysop typed ahead (the next command) are left for the shell that
// runs after the program: typed before it started, the cursor question is
// not asked; typed while it waited for the answer, they are given back and
// the answer is not trusted (drawing starts on the bottom row).
TEST(StatusTerminal, KeysTypedAheadStayForTheShell) {
  struct Case {
    const char* typed_ahead;
    const char* typed_before_answer;
    const char* line;
    bool asked;
  };
  const Case cases[] = {
      {"next command\r", "", "GOT:next command", false},
      {"", "ls\r", "GOT:ls", true},
      {"", "uR\r", "GOT:uR", true},  // an "R" that ends no answer
  };
  for (const Case& c : cases) {
    if (c.asked && !keys_can_be_given_back())
      continue;  // the host keeps keys from being given back
    Board board = lantern_board();
    TerminalOptions options = sysop_terminal();
    options.typed_ahead = c.typed_ahead;
    options.typed_before_answer = c.typed_before_answer;
    const ProgramRun run = run_on_terminal(
        kBash, {"-c", "./vantole VANTOLE.CFG; read -r -t 5 line; echo \"GOT:$line\""}, board.dir,
        options);
    remove_board(board);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find(c.line), std::string::npos) << c.line << "\n" << run.output;
    EXPECT_EQ(run.output.find("\x1b[6n") != std::string::npos, c.asked) << c.line;
    // Not the answered row 5: the bottom row, where the screen scrolls.
    EXPECT_NE(run.output.find("\x1b[25;1H"), std::string::npos) << c.line;
    EXPECT_EQ(run.output.find("\x1b[6;1H"), std::string::npos) << c.line;
    EXPECT_NE(run.output.find("All finished"), std::string::npos) << c.line;
  }
}

// Started with "&" from a shell with job control, a program is not in the
// terminal's foreground: it changes no terminal mode (which would stop it
// until "fg") and asks nothing, and still draws its screen.
TEST(StatusTerminal, RunsToTheEndInTheBackground) {
  const std::string commands[] = {"./vantole VANTOLE.CFG",
                                  std::string(PELLIDOR_BINARY) + " HALDO.LOG"};
  for (const std::string& command : commands) {
    Board board = lantern_board();
    const ProgramRun run =
        run_on_terminal(kBash, {"-c", "set -m; " + command + " & wait $!; echo \"EXIT:$?\""},
                        board.dir, sysop_terminal());
    remove_board(board);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find("EXIT:0"), std::string::npos) << command << "\n" << run.output;
    EXPECT_EQ(run.output.find("\x1b[6n"), std::string::npos) << command;
    EXPECT_NE(run.output.find("All finished"), std::string::npos) << command;
  }
}

// Every row of a usage screen that an 80 x 25 terminal shows reaches a
// smaller one too: on its screen or in its scrollback, in the same order.
TEST(StatusTerminal, SmallerTerminalsKeepEveryRowInTheScrollback) {
  struct Case {
    const char* program;
    const char* first_row;
  };
  const Case cases[] = {
      {VANTOLE_BINARY, "Syntax: VANTOLE VANTOLE.CFG"},
      {PELLIDOR_BINARY, "Syntax: PELLIDOR"},
  };
  for (const Case& c : cases) {
    auto usage_on = [&](int rows) {
      Board board = make_board();
      TerminalOptions options = sysop_terminal();
      options.rows = rows;
      options.answer_row = 1;
      const ProgramRun run = run_on_terminal(c.program, {}, board.dir, options);
      remove_board(board);
      VtScreen screen(rows);
      play(screen, run.output);
      return history_utf8(screen);
    };
    const std::vector<std::string> full = usage_on(25);
    ASSERT_GT(full.size(), 5u);
    EXPECT_TRUE(std::any_of(full.begin(), full.begin() + 5, [&](const std::string& row) {
      return row.find(c.first_row) != std::string::npos;
    })) << c.program;
    for (int rows : {24, 10, 5})
      EXPECT_EQ(usage_on(rows), full) << c.program << " on " << rows << " rows";
  }
}

// A whole run from the bottom row of a smaller terminal leaves the rows of
// the 80 x 25 screen, in order, on the screen and in the scrollback.
TEST(StatusTerminal, SmallerTerminalsShowTheWholeRun) {
  auto run_on = [](int rows) {
    Board board = lantern_board();
    TerminalOptions options = sysop_terminal();
    options.rows = rows;
    options.answer_row = 0;  // no answer: the bottom row
    const ProgramRun run = run_on_terminal("./vantole", {"VANTOLE.CFG"}, board.dir, options);
    remove_board(board);
    VtScreen screen(rows);
    play(screen, run.output);
    std::vector<std::string> history = history_utf8(screen);
    history.erase(history.begin(),
                  std::find_if(history.begin(), history.end(),
                               [](const std::string& row) { return !row.empty(); }));
    return history;
  };
  const std::vector<std::string> full = run_on(25);
  ASSERT_FALSE(full.empty());
  EXPECT_NE(full[0].find("All finished"), std::string::npos) << full[0];
  for (int rows : {24, 6})
    EXPECT_EQ(run_on(rows), full) << rows << " rows";
}

// A configuration that is slow to come (a network share; here an open that
// takes 3 s) is waited for with "Configuring!" on the screen.
TEST(StatusTerminal, WordsWrittenBeforeAWaitAreSeenDuringIt) {
  Board board = lantern_board();
  std::mutex mutex;
  std::condition_variable shown;
  bool configuring = false;
  bool seen_in_time = false;
  TerminalOptions options = sysop_terminal();
  options.run.fail_calls = {{"FAIL_CALL", "open"},
                            {"FAIL_OPEN", "read"},
                            {"FAIL_PATH", "VANTOLE.CFG"},
                            {"FAIL_DELAY_MS", "3000"}};
  options.on_output = [&](const std::string& output) {
    std::lock_guard lock(mutex);
    if (!configuring && output.find("Configuring!") != std::string::npos) {
      configuring = true;
      shown.notify_all();
    }
  };
  options.run.while_running = [&](pid_t) {
    // Well before the open ends.
    std::unique_lock lock(mutex);
    seen_in_time = shown.wait_for(lock, std::chrono::seconds(2), [&] { return configuring; });
  };
  const ProgramRun run = run_on_terminal("./vantole", {"VANTOLE.CFG"}, board.dir, options);
  remove_board(board);
  EXPECT_TRUE(seen_in_time) << "\"Configuring!\" reached the terminal only after the wait";
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("All finished"), std::string::npos);
}

// A terminal narrower than the screen's 80 columns would wrap each row into
// the next one and draw the next row over it: it gets what a pipe gets, the
// plain transcript at the end, without a single escape (no cursor question,
// no move, no colour). A terminal that does not tell its width (0 columns)
// is drawn on.
TEST(StatusTerminal, NarrowTerminalsGetThePlainTranscript) {
  struct Program {
    const char* path;
    std::vector<std::string> args;
    int exit_code;
    const char* transcript;  // the fixture of the same run through a pipe
  };
  const Program programs[] = {
      {"./vantole", {"VANTOLE.CFG"}, 0, "e2e/PCB/screen.txt"},
      {PELLIDOR_BINARY, {}, 1, "e2e/cleanup/usage_no_argument/screen.txt"},
  };
  struct Width {
    int columns;
    bool drawn;
  };
  const Width widths[] = {{40, false}, {79, false}, {80, true}, {0, true}};
  for (const Program& program : programs) {
    for (const Width& width : widths) {
      Board board = lantern_board();
      TerminalOptions options = sysop_terminal();
      options.columns = width.columns;
      options.run.env = {{"LANG", "C.CP437"}};
      const ProgramRun run = run_on_terminal(program.path, program.args, board.dir, options);
      remove_board(board);
      const std::string trace =
          std::string(program.path) + " on " + std::to_string(width.columns) + " columns";
      EXPECT_EQ(run.exit_code, program.exit_code) << trace;
      if (width.drawn) {
        EXPECT_EQ(run.output.rfind("\x1b[6n", 0), 0u) << trace;
        continue;
      }
      EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << trace;
      std::string output;  // the terminal ends each line with CR LF
      std::copy_if(run.output.begin(), run.output.end(), std::back_inserter(output),
                   [](char c) { return c != '\r'; });
      EXPECT_EQ(output, read_bytes(fixture_path(program.transcript))) << trace;
    }
  }
}
