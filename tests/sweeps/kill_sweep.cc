// The kill sweep of `make check-hard`: a rollover and a trim of a small log
// are stopped at every file call they make, by SIGKILL and by SIGTERM, and
// a rollover and a trim of a log of 50 MB are killed (SIGKILL) at evenly
// spread moments of a clean run's time. After each the next run must end
// normally, with no line of the log lost or doubled, the month recorded
// once, the archive holding the old log, and no temporary file left.
//
//   kill_sweep [--smoke] [--timed N] [--timed-rollover N]
//
// --timed N: N timed kills of each large run (1000 unless set; 10 with
// --smoke, on logs of 5 MB). --timed-rollover N: N of the rollover's
// instead: each kill of it costs a clean rollover of 50 MB after it, some
// five seconds of processor time, so `make check-hard` takes fewer of
// them to stay within its ten minutes.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "support/text.h"
#include "sweeps/sweep.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A rollover of a log of about `bytes`: all of January, then February's
// first morning.
Scenario large_rollover(long bytes) {
  Scenario scenario = rollover();
  scenario.name = "large rollover";
  scenario.files["HALDO.LOG"] =
      mklog({"--from", "01-01-94", "--size", std::to_string(bytes), "--seed", "3"}) +
      mklog({"--from", "02-01-94", "--until", "09:00", "--runs-per-day", "40", "--seed", "4"});
  return scenario;
}

// A trim of a log of about `bytes`: the 1st to the 18th of December, 1000
// mail runs a day.
Scenario large_trim(long bytes) {
  Scenario scenario = trim();
  scenario.name = "large trim";
  const long conferences = std::clamp(bytes / 220'000, 1L, 5000L);
  scenario.files["HALDO.LOG"] =
      mklog({"--from", "12-01-26", "--to", "12-18-26", "--until", "12:00", "--runs-per-day", "1000",
             "--conferences", std::to_string(conferences), "--seed", "5"});
  return scenario;
}

// The wall time of a clean run of the scenario, in microseconds, while
// `workers` of them run at once, as the kills will: the median of twice
// that many runs.
long clean_run_microseconds(const Scenario& scenario, int workers) {
  std::vector<long> took(static_cast<size_t>(2 * workers));
  for_each_trial(took.size(), workers, [&](size_t k, const Board& board) {
    set_up(board, scenario);
    const auto start = Clock::now();
    run_scenario(board, scenario);
    took[k] = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  });
  std::sort(took.begin(), took.end());
  return took[took.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  const bool smoke = smoke_run(argc, argv);
  long timed = smoke ? 10 : 1000;
  long timed_rollover = -1;
  for (int k = 1; k + 1 < argc; ++k) {
    if (std::strcmp(argv[k], "--timed") == 0)
      timed = std::atol(argv[k + 1]);
    if (std::strcmp(argv[k], "--timed-rollover") == 0)
      timed_rollover = std::atol(argv[k + 1]);
  }
  if (timed_rollover < 0)
    timed_rollover = timed;
  Tally tally;
  tally.name = "kill sweep";

  // At every call of a small rollover and trim.
  const std::vector<Scenario> scenarios = {rollover(), trim()};
  const CleanRuns clean = clean_runs(scenarios);
  const std::vector<CallFault> faults =
      every_call(scenarios, clean.calls, {}, {SIGKILL, SIGTERM}, smoke);
  // How the runs a SIGTERM came to ended, by exit code.
  std::mutex counting;
  std::map<int, long> term_codes;
  for_each_trial(faults.size(), sweep_workers(), [&](size_t k, const Board& board) {
    const CallFault& fault = faults[k];
    const Finding finding =
        faulted_trial(board, scenarios[fault.scenario], clean.expected[fault.scenario], fault);
    if (fault.signal == SIGTERM) {
      const std::lock_guard<std::mutex> lock(counting);
      ++term_codes[finding.exit_code];
    }
    note(tally, describe(fault, scenarios), finding);
  });
  std::string codes;
  for (const auto& [code, count] : term_codes)
    codes += " " + std::to_string(count) + " with " + std::to_string(code);
  std::printf(
      "kill sweep: %zu kills at calls of a small rollover and trim (%.1f s); after "
      "SIGTERM:%s\n",
      faults.size(), seconds_since(start), codes.c_str());
  std::fflush(stdout);

  // At evenly spread moments of a large rollover and trim.
  const long bytes = smoke ? 5L << 20 : 50L << 20;
  for (const Scenario& scenario : {large_rollover(bytes), large_trim(bytes)}) {
    const long kills = scenario.trim ? timed : timed_rollover;
    // The rollover's archiver deflates on every core: fewer at once.
    const int workers = scenario.trim ? sweep_workers() : std::max(1, sweep_workers() / 2);
    const auto began = Clock::now();
    const Board board = make_board();
    const Expected clean = expect(board, scenario);
    remove_board(board);
    const long took = clean_run_microseconds(scenario, workers);
    std::atomic<long> killed{0};
    for_each_trial(static_cast<size_t>(kills), workers, [&](size_t k, const Board& board) {
      const long moment = static_cast<long>(
          static_cast<double>(took) * (static_cast<double>(k) + 0.5) / static_cast<double>(kills));
      set_up(board, scenario);
      RunOptions options;
      options.while_running = [moment](pid_t pid) { kill_after(pid, moment); };
      const ProgramRun run = run_scenario(board, scenario, options);
      Finding finding;
      if (run.exit_code == 128 + SIGKILL)
        ++killed;
      else if (run.exit_code != 0)
        finding.problems.push_back("the run ended with " + std::to_string(run.exit_code));
      const ProgramRun rerun = run_scenario(board, scenario);
      if (rerun.exit_code != 0)
        finding.problems.push_back("the run after the kill ended with " +
                                   std::to_string(rerun.exit_code));
      Finding after = check_board(board, clean);
      after.problems.insert(after.problems.begin(), finding.problems.begin(),
                            finding.problems.end());
      note(tally, scenario.name + ", killed after " + std::to_string(moment) + " us", after);
    });
    std::printf(
        "kill sweep: %ld timed kills of a %s of %zu bytes over its %.3f s, %ld before "
        "its end (%.1f s)\n",
        kills, scenario.name.c_str(), scenario.files.at("HALDO.LOG").size(),
        static_cast<double>(took) / 1e6, killed.load(), seconds_since(began));
    std::fflush(stdout);
  }

  print_tally(tally, seconds_since(start));
  return tally.failures == 0 ? 0 : 1;
}
