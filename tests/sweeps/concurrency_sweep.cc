// The concurrency sweep of `make check-hard`: a writer of every kind
// (support/appending_writer.h: one write a line, two writes a line, 4096-byte
// blocks; opening the log per batch, or keeping it open) appends lines to
// the log during a daily run, a rollover and a trim; and two rollovers, two
// trims, and a rollover and a trim are started together at many offsets. No
// line may be lost, doubled or cut, the month is recorded once and the
// archive holds the old log.
//
//   concurrency_sweep [--smoke]
//
// --smoke: one trial of each writer kind in each run, and offsets 0 and 5 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "support/appending_writer.h"
#include "support/zip_entries.h"
#include "sweeps/sweep.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct WriterCase {
  const Scenario* scenario;
  const Expected* expected;
  std::string prefix;  // the date and time of the writer's lines
  const WriterKind* kind;
};

// A run of the scenario with a writer appending: the run's own part of the
// log as a clean run leaves it, then the writer's lines, each whole and
// once; for a rollover the archive holds the old log and the totals the
// month once.
Finding writer_trial(const Board& board, const WriterCase& c) {
  Finding finding;
  set_up(board, *c.scenario);
  AppendingWriter writer(board.dir / "HALDO.LOG", c.prefix, *c.kind);
  RunOptions options;
  options.while_running = [&writer](pid_t pid) { writer.watch(pid); };
  const ProgramRun run = run_scenario(board, *c.scenario, options);
  writer.stop();
  if (run.exit_code != 0)
    finding.problems.push_back("the run ended with " + std::to_string(run.exit_code));
  const std::string log = read_bytes(board.dir / "HALDO.LOG");
  const std::string& clean_log = c.expected->outcomes.front().files.at("HALDO.LOG");
  if (log.compare(0, clean_log.size(), clean_log) != 0) {
    finding.problems.push_back("the log does not begin as a clean run leaves it");
    count_line_differences(clean_log, log.substr(0, clean_log.size()), finding.lines_lost,
                           finding.lines_doubled);
  }
  const WriterLines lines = check_writer_lines(
      std::string_view(log).substr(std::min(clean_log.size(), log.size())), writer);
  finding.lines_lost += lines.lost + lines.damaged;
  finding.lines_doubled += lines.doubled;
  finding.problems.insert(finding.problems.end(), lines.problems.begin(), lines.problems.end());
  const auto& files = c.expected->outcomes.front().files;
  if (const auto totals = files.find("FIDONET.TOT"); totals != files.end()) {
    if (read_bytes(board.dir / "FIDONET.TOT") != totals->second)
      finding.problems.push_back("FIDONET.TOT is not as a clean run leaves it");
    const std::vector<ZipEntry> archived = zip_entries(board.dir / kArchive);
    const std::string& old_log = c.scenario->files.at("HALDO.LOG");
    if (archived.empty() || archived[0].bytes.compare(0, old_log.size(), old_log) != 0)
      finding.problems.push_back("the archive does not hold the old log");
  }
  return finding;
}

// Two runs on one board, the second started `offset_ms` after the first.
struct PairCase {
  std::string name;
  const Scenario* first;
  const Scenario* second;
  const Expected* expected;  // after the two one after the other, in either order
  int offset_ms;
};

Finding pair_trial(const Board& board, const PairCase& c) {
  Finding finding;
  set_up(board, *c.first);
  ProgramRun results[2];
  std::thread second([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(c.offset_ms));
    results[1] = run_scenario(board, *c.second);
  });
  results[0] = run_scenario(board, *c.first);
  second.join();
  for (const ProgramRun& result : results) {
    if (result.exit_code != 0)
      finding.problems.push_back("a run ended with " + std::to_string(result.exit_code));
  }
  Finding after = check_board(board, *c.expected);
  after.problems.insert(after.problems.begin(), finding.problems.begin(), finding.problems.end());
  return after;
}

// What `first` and then `second` leave on a board, and the other way
// round.
Expected one_after_the_other(const Board& board, const Scenario& first, const Scenario& second) {
  Expected expected;
  for (const auto& [a, b] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
    set_up(board, first);
    if (run_scenario(board, *a).exit_code != 0 || run_scenario(board, *b).exit_code != 0) {
      std::fprintf(stderr, "%s and %s one after the other failed\n", a->name.c_str(),
                   b->name.c_str());
      std::exit(2);
    }
    expected.outcomes.push_back(outcome_of(board));
  }
  return expected;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  const bool smoke = smoke_run(argc, argv);
  Tally tally;
  tally.name = "concurrency sweep";

  const Scenario daily = daily_run(200);
  const Scenario month_end = rollover(400);
  const Scenario trimmed = trim(1000);
  // A trim on the rollover's board and day: before the rollover it finds a
  // rollover due, after it only today's lines.
  Scenario trim_at_month_end = month_end;
  trim_at_month_end.name = "trim";
  trim_at_month_end.trim = true;

  std::vector<Expected> expected;
  std::vector<Expected> pairs_expected;
  {
    const Board board = make_board();
    for (const Scenario* scenario : {&daily, &month_end, &trimmed})
      expected.push_back(expect(board, *scenario));
    pairs_expected.push_back(one_after_the_other(board, month_end, month_end));
    pairs_expected.push_back(one_after_the_other(board, trimmed, trimmed));
    pairs_expected.push_back(one_after_the_other(board, month_end, trim_at_month_end));
    remove_board(board);
  }

  std::vector<WriterCase> writers;
  const int writer_trials = smoke ? 1 : 20;
  for (int trial = 0; trial < writer_trials; ++trial) {
    for (const WriterKind& kind : kWriterKinds) {
      writers.push_back({&daily, &expected[0], "12-22-26 21:10:00", &kind});
      writers.push_back({&month_end, &expected[1], "02-01-94 09:30:00", &kind});
      writers.push_back({&trimmed, &expected[2], "12-18-26 12:30:00", &kind});
    }
  }
  // The writer and the program share the machine with other trials: a few
  // at a time, so the program's runs still take their usual time.
  const int workers = std::max(1, sweep_workers() / 2);
  for_each_trial(writers.size(), workers, [&](size_t k, const Board& board) {
    const WriterCase& c = writers[k];
    note(tally, "a writer (" + std::string(c.kind->name) + ") during a " + c.scenario->name,
         writer_trial(board, c));
  });
  std::printf("concurrency sweep: %zu runs with a writer appending (%.1f s)\n", writers.size(),
              seconds_since(start));
  std::fflush(stdout);

  std::vector<PairCase> pairs;
  const std::vector<int> offsets = smoke ? std::vector<int>{0, 5} : [] {
    std::vector<int> all;
    for (int ms = 0; ms <= 50; ++ms)
      all.push_back(ms);
    return all;
  }();
  for (int offset : offsets) {
    pairs.push_back({"two rollovers", &month_end, &month_end, &pairs_expected[0], offset});
    pairs.push_back({"two trims", &trimmed, &trimmed, &pairs_expected[1], offset});
    pairs.push_back(
        {"a rollover, then a trim", &month_end, &trim_at_month_end, &pairs_expected[2], offset});
    pairs.push_back(
        {"a trim, then a rollover", &trim_at_month_end, &month_end, &pairs_expected[2], offset});
  }
  const auto pairs_start = Clock::now();
  for_each_trial(pairs.size(), workers, [&](size_t k, const Board& board) {
    const PairCase& c = pairs[k];
    note(tally, c.name + " " + std::to_string(c.offset_ms) + " ms apart", pair_trial(board, c));
  });
  std::printf("concurrency sweep: %zu pairs of runs started 0 to %d ms apart (%.1f s)\n",
              pairs.size(), offsets.back(), seconds_since(pairs_start));

  print_tally(tally, seconds_since(start));
  return tally.failures == 0 ? 0 : 1;
}
