// What the long sweeps of `make check-hard` share: the boards they run the
// programs on (a daily run, a rollover with the built-in archiver and a
// trim), what such a board holds after a clean run, the check of a board
// after a run that went wrong and the clean run after it, the tally each
// sweep prints, and trials spread over worker threads, each on a board of
// its own.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/exit_codes.h"

// One board a sweep runs a program on: the files before the run, the
// program (vantole VANTOLE.CFG, or pellidor HALDO.LOG for a trim) and the
// moment it runs at.
struct Scenario {
  std::string name;  // "daily run", "rollover", "trim"
  bool trim = false;
  std::string when;
  std::map<std::string, std::string> files;
};

// An archive entry as far as the checks look at it: its bytes' size and
// CRC, so that an archive of 50 MB is checked without inflating it.
struct ArchivedFile {
  std::string name;
  uint64_t size = 0;
  uint32_t crc = 0;
  bool operator==(const ArchivedFile&) const = default;
};

// A board after a clean run: every file but the error files and the
// archive, and the archive's entries.
struct Outcome {
  std::map<std::string, std::string> files;
  std::vector<ArchivedFile> archive;
};

// What is known of a scenario from clean runs: the board after one run,
// and for a trim also after two (a trim of the trimmed log, which is what a
// run after a trim that ended just after its rename makes).
struct Expected {
  std::vector<Outcome> outcomes;
};

// The archive a rollover of February 1st 1994 writes, and the names its
// temporaries and the programs' other temporaries have.
inline const char* const kArchive = "VT020194.ZIP";
bool is_temporary(const std::string& name);

// The three boards of the fault and kill sweeps, each with a small log
// made by tools/mklog (`runs_per_day` mail runs a day).
Scenario daily_run(int runs_per_day = 2);
Scenario rollover(int runs_per_day = 3);
Scenario trim(int runs_per_day = 3);

// The bytes tools/mklog writes for `args`.
std::string mklog(const std::vector<std::string>& args);

// Empties the board (all but its link to the program) and puts the
// scenario's files in it.
void set_up(const Board& board, const Scenario& scenario);

// Runs the scenario's program on the board as it is now.
ProgramRun run_scenario(const Board& board, const Scenario& scenario, RunOptions options = {});

// Runs the scenario cleanly (twice for a trim) on `board` and notes what
// it leaves.
Expected expect(const Board& board, const Scenario& scenario);

// What a board holds now, as an Outcome.
Outcome outcome_of(const Board& board);

// Bytes of the error files (VANTOLE.ERR and PELLIDOR.ERR) on the board.
uint64_t record_bytes(const Board& board);

// What a check of a board found wrong: nothing when `problems` is empty.
struct Finding {
  std::vector<std::string> problems;
  long lines_lost = 0;
  long lines_doubled = 0;
  long months_lost = 0;
  long months_doubled = 0;
  bool old_log_kept_beside = false;  // the old month in VTmmddyy.LOG, not in the archive
  // The month is not in the totals file because the run recorded that it
  // could not read the bulletins ("No Monthly Total bulletin update").
  bool month_skipped_as_recorded = false;
  int exit_code = 0;      // of the run that went wrong
  bool recorded = false;  // it wrote a record (or named the error file it could not write)
};

// The board after the rerun against what clean runs left: the same files
// byte for byte (the log, the bulletins, the monthly totals), the archive
// holding the old log (or the old log kept beside it, as the programs do
// when they cannot archive it), and no temporary file. `records` are the
// error files' text after the run that went wrong: what they record as
// skipped (a bulletin not archived, a month not added) is not a problem.
Finding check_board(const Board& board, const Expected& expected, const std::string& records = "");

// A sweep's figures, safe to add to from many threads.
struct Tally {
  std::string name;
  std::atomic<long> runs{0};
  std::atomic<long> failures{0};
  std::atomic<long> lines_lost{0};
  std::atomic<long> lines_doubled{0};
  std::atomic<long> months_lost{0};
  std::atomic<long> months_doubled{0};
  std::atomic<long> kept_beside{0};
  std::atomic<long> months_skipped{0};
  std::mutex printing;
  long printed = 0;
};

// Adds a trial's finding to the tally; a finding with problems is a
// failure, printed (the first 30) with `what` on standard error.
void note(Tally& tally, const std::string& what, const Finding& finding);

// The sweep's line: "kill sweep: 2400 runs, 0 failures, 0 lines lost, ...".
void print_tally(const Tally& tally, double seconds);

// Runs trial(k, board) for k in [0, count) on `workers` threads, each with
// a board of its own.
void for_each_trial(size_t count, int workers,
                    const std::function<void(size_t, const Board&)>& trial);

// The worker threads a sweep uses: SWEEP_WORKERS, or half the cores.
int sweep_workers();

// True when the sweep was started with --smoke: a few cases of each kind,
// for `make test`.
bool smoke_run(int argc, char** argv);

// The lines of `expected` missing from `actual`, and those `actual` holds
// more often than `expected`.
void count_line_differences(const std::string& expected, const std::string& actual, long& lost,
                            long& doubled);

// Sends SIGKILL to the process `pid` after `microseconds`, unless it has
// ended by then (a process id that may already belong to another process is
// never signalled).
void kill_after(pid_t pid, long microseconds);

// How many calls of each kind (open, read, ...) a clean run of the scenario
// makes, from the fault library's FAIL_TRACE.
std::vector<std::pair<std::string, long>> traced_calls(const Board& board,
                                                       const Scenario& scenario);

// What a clean run of each scenario leaves and the calls it makes, in the
// scenarios' order, measured on a board of their own.
struct CleanRuns {
  std::vector<Expected> expected;
  std::vector<std::vector<std::pair<std::string, long>>> calls;
};
CleanRuns clean_runs(const std::vector<Scenario>& scenarios);

// One call of a run made to fail (FAIL_ERRNO) or to bring a signal
// (FAIL_SIGNAL): the `nth` call of kind `call`.
struct CallFault {
  size_t scenario = 0;  // in the sweep's list
  std::string call;
  long nth = 0;
  int error = 0;
  int signal = 0;
};

std::string describe(const CallFault& fault, const std::vector<Scenario>& scenarios);

// The faults of every call of every scenario: for each kind of call, each
// of its calls in turn with each of `errors` (or `signals`). A smoke run
// takes only the first and the last call of each kind with the first
// errno or signal.
std::vector<CallFault> every_call(
    const std::vector<Scenario>& scenarios,
    const std::vector<std::vector<std::pair<std::string, long>>>& calls,
    const std::vector<int>& errors, const std::vector<int>& signals, bool smoke);

// Runs the scenario with the fault, then checks the run's end (a
// documented exit code; a record with every code but 0, or the error file
// named on standard error; a run that ends 0 without a record left the
// board as a clean run does), runs it again cleanly and checks the board.
Finding faulted_trial(const Board& board, const Scenario& scenario, const Expected& expected,
                      const CallFault& fault);
