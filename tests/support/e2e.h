// Whole-program runs for the end-to-end tests: a temporary board directory,
// the real build/vantole started in it under faketime, and byte-exact file
// reads.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/text.h"

struct Board {
  std::filesystem::path dir;
};

// A fresh directory with a link to build/vantole in it, so the program finds
// its own directory (and VANTOLE.CFG beside it) there, as on a real board.
Board make_board();
void remove_board(const Board& board);

void write_bytes(const std::filesystem::path& path, const std::string& bytes);
std::string read_bytes(const std::filesystem::path& path);
bool file_exists(const std::filesystem::path& path);

struct ProgramRun {
  int exit_code = -1;
  std::string output;  // standard output: the plain screen transcript
  std::string errors;  // standard error, when the options capture it
};

// Where a run's standard error goes.
enum class StandardError {
  kDiscarded,   // the null device
  kCaptured,    // a pipe of its own: the run's `errors`
  kWithOutput,  // wherever standard output goes: both in the order written
};

struct RunOptions {
  std::string faketime;  // "2026-03-05 13:07:00"; empty: the real clock
  std::vector<std::pair<std::string, std::string>> env;  // added to a clean environment
  // Runs in a thread of its own while the program runs, given its process
  // id, when set.
  std::function<void(pid_t)> while_running;
  // Standard output to this file (created or truncated; relative to the
  // run's directory) instead of the pipe, when not empty: the run's output
  // then stays empty. "/dev/full" is a full disk.
  std::string output_path;
  StandardError standard_error = StandardError::kDiscarded;
  // The FAIL_ settings of the preloaded library that makes one file call
  // fail, or logs the file calls in order (FAIL_LOG, support/call_log.h)
  // (tests/support/fail_calls.cc), when not empty.
  std::vector<std::pair<std::string, std::string>> fail_calls;
  // The program is killed after this many seconds (exit code 137).
  int timeout_seconds = 60;
  // The program's address space is limited to this many bytes, when not 0.
  long address_space_limit = 0;  // see address_space_can_be_limited
  // This signal is blocked and pending when the program starts, when not 0.
  int pending_signal = 0;
};

// A moment at which a run is killed (SIGKILL): at a chosen call of the
// preloaded fail_calls library (its FAIL_ settings), or after some
// milliseconds.
struct KillMoment {
  std::vector<std::pair<std::string, std::string>> at;  // empty: a timed kill
  int after_ms = 0;
};

// The `chosen` moments, then `timed` moments at random times from 1 to
// `max_ms` milliseconds (the same for the same seed).
std::vector<KillMoment> kill_moments(std::vector<KillMoment> chosen, int timed, int max_ms,
                                     unsigned seed);

// `options` with what kills the run at `moment`.
RunOptions killed_at(const KillMoment& moment, RunOptions options = {});

// The moment in words, for a trace.
std::string describe(const KillMoment& moment);

// The faketime library that sets the programs' clock.
std::string faketime_library();

// Runs `program` with `args` in `cwd`, standard output to a pipe (or to
// options.output_path), standard error as options.standard_error says. The
// environment holds only PATH (support/command_path.h: the host's commands
// but installed copies of the three programs), HOME, LANG=C.CP437 (the screen as code page
// 437 bytes) and what `options.env` adds.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const RunOptions& options = {});

// Runs `program` on a pseudo-terminal of `rows` x `columns` with the
// environment of run_program and TERM=xterm (options.run.env may change
// both; options.run.while_running runs as there). When `answer_row` is not
// 0, the program's question for the cursor position is answered with that
// row. The output holds every byte the terminal sent: the program's and the
// echo of keys typed.
struct TerminalOptions {
  RunOptions run;
  int rows = 25;
  int columns = 80;  // 0: a terminal that does not tell its width
  int answer_row = 0;
  // Keys typed before the program starts: in the terminal's input (and
  // echoed) before it runs.
  std::string typed_ahead;
  // Keys typed while the program waits for the answer, just before it.
  std::string typed_before_answer;
  // Called with the output so far each time more arrived, when set.
  std::function<void(const std::string&)> on_output;
};
ProgramRun run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& cwd, const TerminalOptions& options);

// Runs ./vantole in the board's directory.
ProgramRun run_vantole(const Board& board, const std::vector<std::string>& args,
                       const RunOptions& options = {});

// The bytes of a log that build/mklog writes with `args` (its --output is
// a file in `dir`, removed again).
std::string generated_log(const std::filesystem::path& dir, const std::vector<std::string>& args);

// False in a build with AddressSanitizer, whose shadow memory needs far
// more address space than a limit that proves a run small leaves it.
constexpr bool address_space_can_be_limited() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}
