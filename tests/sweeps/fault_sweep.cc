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
  std::vector<Expected> expected;
  std::vector<std::vector<std::pair<std::string, long>>> calls;
  const Board board = make_board();
  for (const Scenario& scenario : scenarios) {
    expected.push_back(expect(board, scenario));
    calls.push_back(traced_calls(board, scenario));
  }
  remove_board(board);

  const std::vector<CallFault> faults =
      every_call(scenarios, calls, {EIO, ENOSPC, EACCES, EMFILE}, {}, smoke);
  // How the faulted runs ended: by exit code, and "0, no record" for those
  // that ended as a clean run does.
  std::mutex counting;
  std::map<std::string, long> endings;
  for_each_trial(faults.size(), sweep_workers(), [&](size_t k, const Board& board) {
    const CallFault& fault = faults[k];
    const Finding finding =
        faulted_trial(board, scenarios[fault.scenario], expected[fault.scenario], fault);
    {
      const std::lock_guard<std::mutex> lock(counting);
      ++endings[std::to_string(finding.exit_code) + (finding.recorded ? "" : " without a record")];
    }
    note(tally, describe(fault, scenarios), finding);
  });

  std::string counted;
  for (size_t s = 0; s < scenarios.size(); ++s) {
    long all = 0;
    for (const auto& [call, count] : calls[s])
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
