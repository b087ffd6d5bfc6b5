// The fault sweep of `make check-hard`: every file call of a daily run, a
// rollover with the built-in archiver and a trim of a small log fails in
// turn, with ENOSPC, EIO, EACCES and EMFILE. Each faulted run must end with
// a documented exit code and a record (or, ending 0 without one, leave the
// board as a clean run does); after a clean run the log holds every line
// once, the bulletins are those of a clean run, the archive holds the old
// month and the monthly totals file holds it once.
//
//   fault_sweep [--smoke]
//
// --smoke: the first and the last call of each kind, with EIO only.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "sweeps/sweep.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  const bool smoke = smoke_run(argc, argv);
  Tally tally;
  tally.name = "fault sweep";

  const std::vector<Scenario> scenarios = {daily_run(), rollover(), trim()};
  const CleanRuns clean = clean_runs(scenarios);

  const std::vector<CallFault> faults =
      every_call(scenarios, clean.calls, {EIO, ENOSPC, EACCES, EMFILE}, {}, smoke);
  // How the faulted runs ended: by exit code, and "0, no record" for those
  // that ended as a clean run does.
  std::mutex counting;
  std::map<std::string, long> endings;
  for_each_trial(faults.size(), sweep_workers(), [&](size_t k, const Board& board) {
    const CallFault& fault = faults[k];
    const Finding finding =
        faulted_trial(board, scenarios[fault.scenario], clean.expected[fault.scenario], fault);
    {
      const std::lock_guard<std::mutex> lock(counting);
      ++endings[std::to_string(finding.exit_code) + (finding.recorded ? "" : " without a record")];
    }
    note(tally, describe(fault, scenarios), finding);
  });

  std::string counted;
  for (size_t s = 0; s < scenarios.size(); ++s) {
    long all = 0;
    for (const auto& [call, count] : clean.calls[s])
      all += count;
    counted += (s == 0 ? "" : ", ") + scenarios[s].name + " " + std::to_string(all);
  }
  std::printf("fault sweep: calls of a clean run: %s\n", counted.c_str());
  std::string ended;
  for (const auto& [ending, count] : endings)
    ended += (ended.empty() ? "" : ", ") + std::to_string(count) + " with " + ending;
  std::printf("fault sweep: the faulted runs ended %s\n", ended.c_str());
  print_tally(tally,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return tally.failures == 0 ? 0 : 1;
}
