#include "sweeps/sweep.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/cores.h"
#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

// Two networks: one whose conference names begin with HARD, one of
// several beginnings; each has its own pair of bulletins.
const std::vector<std::string> kNetworks = {"IMPORT:HARDIMP",
                                            "EXPORT:HARDEXP",
                                            "Hard Net",
                                            "HARD",
                                            "GENERAL",
                                            "IMPORT:MIXIMP",
                                            "EXPORT:MIXEXP",
                                            "Mix Net",
                                            "hardw",
                                            "C",
                                            "P",
                                            "S",
                                            "m"};

// The board of every scenario: the configuration, with a networks list so
// that a clean run writes no record at all.
std::map<std::string, std::string> board_files(const std::string& log) {
  return {{"VANTOLE.CFG", dos_lines({"The Lantern Room BBS", "x", "Fido Net", "HALDO.LOG", "BLT1",
                                     "BLT2", "BLT3", "PCB", "BRIGHT", "NETWORKS.LST"})},
          {"NETWORKS.LST", dos_lines(kNetworks)},
          {"HALDO.LOG", log}};
}

bool is_record_file(const std::string& name) {
  return name == "VANTOLE.ERR" || name == "PELLIDOR.ERR";
}

// VT020194.LOG and VT020194.L01 to .L99: an old log kept beside the
// archive.
bool is_kept_log(const std::string& name) {
  return name.rfind("VT020194.L", 0) == 0 && name.size() == 12;
}

std::vector<ArchivedFile> archived_files(const fs::path& path) {
  std::vector<ArchivedFile> files;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr)
    return files;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    files.push_back({st.name, st.size, st.crc});
  }
  zip_discard(archive);
  return files;
}

uint32_t crc_of(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// How often each CR LF line stands in `text`.
std::unordered_map<std::string_view, long> line_counts(std::string_view text) {
  std::unordered_map<std::string_view, long> counts;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    ++counts[text.substr(start, end - start)];
    start = end;
  }
  return counts;
}

// The monthly records in a totals file: one Import line each.
long month_records(const std::string& totals) {
  long records = 0;
  for (size_t at = totals.find("Import: "); at != std::string::npos;
       at = totals.find("Import: ", at + 1))
    ++records;
  return records;
}

// The finding's problems from comparing the board's files with a clean
// run's.
void compare_files(const Outcome& expected, const Outcome& now, const std::string& records,
                   Finding& finding) {
  // Bulletins that cannot be read are recorded and the month's totals are
  // skipped, as documented: the totals file then lacks the month.
  const bool totals_skipped = records.find("No Monthly Total bulletin update") != std::string::npos;
  for (const auto& [name, bytes] : expected.files) {
    const auto found = now.files.find(name);
    if (name.ends_with(".TOT") && totals_skipped &&
        (found == now.files.end() || bytes.rfind(found->second, 0) == 0)) {
      finding.month_skipped_as_recorded = found == now.files.end() || found->second != bytes;
      continue;
    }
    if (found == now.files.end()) {
      finding.problems.push_back(name + " is missing");
      if (name == "HALDO.LOG")
        count_line_differences(bytes, "", finding.lines_lost, finding.lines_doubled);
      if (name.ends_with(".TOT"))
        finding.months_lost += month_records(bytes);
      continue;
    }
    if (found->second == bytes)
      continue;
    finding.problems.push_back(name + " differs (" + std::to_string(found->second.size()) +
                               " bytes, not " + std::to_string(bytes.size()) + ")");
    if (name == "HALDO.LOG")
      count_line_differences(bytes, found->second, finding.lines_lost, finding.lines_doubled);
    if (name.ends_with(".TOT")) {
      const long have = month_records(found->second);
      const long want = month_records(bytes);
      if (have > want)
        finding.months_doubled += have - want;
      if (have < want)
        finding.months_lost += want - have;
    }
  }
  for (const auto& [name, bytes] : now.files) {
    if (expected.files.count(name) == 0 && !is_temporary(name))
      finding.problems.push_back("unexpected file " + name);
  }
}

// The archive against a clean run's: the same entries; an archive without
// the old log is accepted when the old log is kept beside it, whole.
void compare_archive(const Board& board, const Outcome& expected, const Outcome& now,
                     const std::string& records, Finding& finding) {
  if (expected.archive.empty() || now.archive == expected.archive)
    return;
  const ArchivedFile& old_log = expected.archive.front();  // the log is archived first
  bool holds_old_log = false;
  for (const ArchivedFile& file : now.archive)
    holds_old_log = holds_old_log || file == old_log;
  if (!holds_old_log) {
    for (const auto& entry : fs::directory_iterator(board.dir)) {
      const std::string name = entry.path().filename().string();
      if (!is_kept_log(name))
        continue;
      const std::string kept = read_bytes(entry.path());
      if (kept.size() == old_log.size && crc_of(kept) == old_log.crc)
        finding.old_log_kept_beside = true;
    }
  }
  if (!holds_old_log && !finding.old_log_kept_beside) {
    finding.problems.push_back("the old month is neither in the archive nor kept beside it");
    return;
  }
  // A bulletin that could not be archived is recorded, as documented.
  if (holds_old_log &&
      records.find("Problem with archive procedure on Bulletins") == std::string::npos) {
    std::string names;
    for (const ArchivedFile& file : now.archive)
      names += " " + file.name + "(" + std::to_string(file.size) + ")";
    finding.problems.push_back("the archive holds other entries:" + names);
  }
}

}  // namespace

bool is_temporary(const std::string& name) {
  return name == "MAIL.$$$" || name == "LOG.$$$" || name.rfind(".", 0) == 0 ||
         name.rfind(std::string(kArchive) + ".", 0) == 0;
}

std::string mklog(const std::vector<std::string>& args) {
  const fs::path dir = make_temp_dir("vantole-mklog");
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--output", (dir / "LOG").string()});
  const ProgramRun made = run_program(build_path("mklog"), all, dir);
  std::string bytes = made.exit_code == 0 ? read_bytes(dir / "LOG") : "";
  fs::remove_all(dir);
  if (bytes.empty()) {
    std::fprintf(stderr, "mklog failed\n");
    std::exit(2);
  }
  return bytes;
}

Scenario daily_run(int runs_per_day) {
  return {"daily run", false, "2026-12-22 21:30:00",
          board_files(
              mklog({"--from", "12-01-26", "--to", "12-22-26", "--until", "21:00", "--runs-per-day",
                     std::to_string(runs_per_day), "--conferences", "12", "--seed", "1"}))};
}

Scenario rollover(int runs_per_day) {
  Scenario scenario{"rollover", false, "1994-02-01 10:00:00",
                    board_files(mklog({"--from", "01-28-94", "--to", "02-01-94", "--until", "09:00",
                                       "--runs-per-day", std::to_string(runs_per_day),
                                       "--conferences", "12", "--seed", "3"}))};
  // The bulletins of the last run in January, which the archive keeps.
  for (const char* name : {"BLT1", "BLT2", "BLT3"})
    scenario.files[name] = read_bytes(fixture_path(std::string("e2e/PCB/") + name));
  return scenario;
}

Scenario trim(int runs_per_day) {
  return {"trim", true, "2026-12-18 13:00:00",
          board_files(
              mklog({"--from", "12-01-26", "--to", "12-18-26", "--until", "12:00", "--runs-per-day",
                     std::to_string(runs_per_day), "--conferences", "12", "--seed", "4"}))};
}

void set_up(const Board& board, const Scenario& scenario) {
  for (const auto& entry : fs::directory_iterator(board.dir)) {
    if (entry.path().filename() != "vantole")
      fs::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : scenario.files)
    write_bytes(board.dir / name, bytes);
}

ProgramRun run_scenario(const Board& board, const Scenario& scenario, RunOptions options) {
  options.faketime = scenario.when;
  if (scenario.trim)
    return run_program(PELLIDOR_BINARY, {"HALDO.LOG"}, board.dir, options);
  return run_vantole(board, {"VANTOLE.CFG"}, options);
}

Outcome outcome_of(const Board& board) {
  Outcome outcome;
  for (const auto& entry : fs::directory_iterator(board.dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "vantole" || is_record_file(name) || is_kept_log(name))
      continue;
    if (name == kArchive)
      outcome.archive = archived_files(entry.path());
    else
      outcome.files[name] = read_bytes(entry.path());
  }
  return outcome;
}

Expected expect(const Board& board, const Scenario& scenario) {
  Expected expected;
  set_up(board, scenario);
  for (int run = 1; run <= (scenario.trim ? 2 : 1); ++run) {
    const ProgramRun clean = run_scenario(board, scenario);
    if (clean.exit_code != 0 || record_bytes(board) != 0) {
      std::fprintf(stderr, "%s: a clean run ended with %d and %llu bytes of records\n%s\n",
                   scenario.name.c_str(), clean.exit_code,
                   static_cast<unsigned long long>(record_bytes(board)), clean.output.c_str());
      std::exit(2);
    }
    expected.outcomes.push_back(outcome_of(board));
  }
  return expected;
}

uint64_t record_bytes(const Board& board) {
  uint64_t bytes = 0;
  for (const char* name : {"VANTOLE.ERR", "PELLIDOR.ERR"}) {
    std::error_code missing;
    const auto size = fs::file_size(board.dir / name, missing);
    bytes += missing ? 0 : size;
  }
  return bytes;
}

Finding check_board(const Board& board, const Expected& expected, const std::string& records) {
  Finding finding;
  const Outcome now = outcome_of(board);
  for (const auto& [name, bytes] : now.files) {
    if (is_temporary(name))
      finding.problems.push_back("temporary file " + name + " left");
  }
  const Outcome* match = &expected.outcomes.front();
  for (const Outcome& outcome : expected.outcomes) {
    if (outcome.files == now.files) {
      match = &outcome;
      break;
    }
  }
  compare_files(*match, now, records, finding);
  compare_archive(board, *match, now, records, finding);
  return finding;
}

void note(Tally& tally, const std::string& what, const Finding& finding) {
  ++tally.runs;
  tally.lines_lost += finding.lines_lost;
  tally.lines_doubled += finding.lines_doubled;
  tally.months_lost += finding.months_lost;
  tally.months_doubled += finding.months_doubled;
  if (finding.old_log_kept_beside)
    ++tally.kept_beside;
  if (finding.month_skipped_as_recorded)
    ++tally.months_skipped;
  if (finding.problems.empty())
    return;
  ++tally.failures;
  const std::lock_guard<std::mutex> lock(tally.printing);
  if (++tally.printed > 300)
    return;
  std::string text = tally.name + ": " + what + ":";
  for (const std::string& problem : finding.problems)
    text += "\n    " + problem;
  std::fprintf(stderr, "%s\n", text.c_str());
}

void print_tally(const Tally& tally, double seconds) {
  std::printf(
      "%-18s %6ld runs, %ld failures, %ld lines lost, %ld lines doubled, %ld months lost, "
      "%ld doubled months; %ld old logs kept beside the archive, %ld months skipped as "
      "recorded (%.1f s)\n",
      (tally.name + ":").c_str(), tally.runs.load(), tally.failures.load(), tally.lines_lost.load(),
      tally.lines_doubled.load(), tally.months_lost.load(), tally.months_doubled.load(),
      tally.kept_beside.load(), tally.months_skipped.load(), seconds);
  std::fflush(stdout);
}

void for_each_trial(size_t count, int workers,
                    const std::function<void(size_t, const Board&)>& trial) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      const Board board = make_board();
      for (size_t k = next++; k < count; k = next++)
        trial(k, board);
      remove_board(board);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
}

int sweep_workers() {
  if (const char* set = std::getenv("SWEEP_WORKERS"); set != nullptr && std::atoi(set) > 0)
    return std::atoi(set);
  // Half the cores this process may use (its affinity mask), as the
  // programs count them: each trial runs a program of its own.
  return std::max(1, available_cores() / 2);
}

bool smoke_run(int argc, char** argv) {
  return argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
}

void count_line_differences(const std::string& expected, const std::string& actual, long& lost,
                            long& doubled) {
  const auto want = line_counts(expected);
  const auto have = line_counts(actual);
  for (const auto& [line, times] : want) {
    const auto found = have.find(line);
    const long there = found == have.end() ? 0 : found->second;
    if (there < times)
      lost += times - there;
    if (there > times)
      doubled += there - times;
  }
  for (const auto& [line, times] : have) {
    if (want.count(line) == 0)
      doubled += times;  // a line of no clean run: a line torn or written twice
  }
}

void kill_after(pid_t pid, long microseconds) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0)
    return;  // ended and reaped already
  pollfd ended{fd, POLLIN, 0};
  const timespec wait{microseconds / 1000000, (microseconds % 1000000) * 1000};
  if (::ppoll(&ended, 1, &wait, nullptr) == 0)
    ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
  ::close(fd);
}

std::vector<std::pair<std::string, long>> traced_calls(const Board& board,
                                                       const Scenario& scenario) {
  set_up(board, scenario);
  const fs::path trace = board.dir / "TRACE";
  RunOptions options;
  options.fail_calls = {{"FAIL_TRACE", trace.string()}};
  run_scenario(board, scenario, options);
  std::vector<std::pair<std::string, long>> calls;
  char name[16];
  long count = 0;
  FILE* in = std::fopen(trace.c_str(), "r");
  while (in != nullptr && std::fscanf(in, "%15s %ld", name, &count) == 2)
    calls.emplace_back(name, count);
  if (in != nullptr)
    std::fclose(in);
  return calls;
}

CleanRuns clean_runs(const std::vector<Scenario>& scenarios) {
  CleanRuns runs;
  const Board board = make_board();
  for (const Scenario& scenario : scenarios) {
    runs.expected.push_back(expect(board, scenario));
    runs.calls.push_back(traced_calls(board, scenario));
  }
  remove_board(board);
  return runs;
}

std::string describe(const CallFault& fault, const std::vector<Scenario>& scenarios) {
  std::string text =
      scenarios[fault.scenario].name + ", " + fault.call + " call " + std::to_string(fault.nth);
  if (fault.signal != 0)
    return text + ", signal " + std::to_string(fault.signal);
  const char* name = strerrorname_np(fault.error);
  return text + ", " + (name != nullptr ? name : std::to_string(fault.error));
}

std::vector<CallFault> every_call(
    const std::vector<Scenario>& scenarios,
    const std::vector<std::vector<std::pair<std::string, long>>>& calls,
    const std::vector<int>& errors, const std::vector<int>& signals, bool smoke) {
  std::vector<CallFault> faults;
  for (size_t s = 0; s < scenarios.size(); ++s) {
    for (const auto& [call, count] : calls[s]) {
      for (long nth = 1; nth <= count; ++nth) {
        if (smoke && nth != 1 && nth != count)
          continue;
        for (int error : errors) {
          faults.push_back({s, call, nth, error, 0});
          if (smoke)
            break;
        }
        for (int signal : signals) {
          faults.push_back({s, call, nth, signal == SIGKILL ? 0 : EINTR, signal});
          if (smoke)
            break;
        }
      }
    }
  }
  return faults;
}

Finding faulted_trial(const Board& board, const Scenario& scenario, const Expected& expected,
                      const CallFault& fault) {
  Finding finding;
  set_up(board, scenario);
  RunOptions options;
  options.standard_error = StandardError::kCaptured;
  options.timeout_seconds = 30;
  options.fail_calls = {{"FAIL_CALL", fault.call},
                        {"FAIL_NTH", std::to_string(fault.nth)},
                        {"FAIL_ERRNO", std::to_string(fault.error)}};
  if (fault.signal != 0)
    options.fail_calls.emplace_back("FAIL_SIGNAL", std::to_string(fault.signal));
  const ProgramRun faulted = run_scenario(board, scenario, options);
  finding.exit_code = faulted.exit_code;
  const bool killed = fault.signal == SIGKILL && faulted.exit_code == 128 + SIGKILL;
  const bool recorded =
      record_bytes(board) > 0 || faulted.errors.find("cannot write") != std::string::npos;
  finding.recorded = recorded;
  if (!killed) {
    if (!documented_exit_code(faulted.exit_code))
      finding.problems.push_back("exit code " + std::to_string(faulted.exit_code) +
                                 " is not documented");
    if (faulted.exit_code != 0 && !recorded)
      finding.problems.push_back("exit code " + std::to_string(faulted.exit_code) +
                                 " without a record");
    if (faulted.exit_code == 0 && !recorded) {
      const Outcome now = outcome_of(board);
      bool as_clean = false;
      for (const Outcome& outcome : expected.outcomes)
        as_clean = as_clean || (now.files == outcome.files && now.archive == outcome.archive);
      if (!as_clean)
        finding.problems.push_back(
            "exit code 0 without a record, and the board is not as a "
            "clean run leaves it");
    }
  }
  const std::string records =
      read_bytes(board.dir / "VANTOLE.ERR") + read_bytes(board.dir / "PELLIDOR.ERR");
  const ProgramRun rerun = run_scenario(board, scenario);
  if (rerun.exit_code != 0)
    finding.problems.push_back("the clean run after it ended with " +
                               std::to_string(rerun.exit_code));
  Finding after = check_board(board, expected, records);
  finding.problems.insert(finding.problems.end(), after.problems.begin(), after.problems.end());
  finding.lines_lost = after.lines_lost;
  finding.lines_doubled = after.lines_doubled;
  finding.months_lost = after.months_lost;
  finding.months_doubled = after.months_doubled;
  finding.old_log_kept_beside = after.old_log_kept_beside;
  finding.month_skipped_as_recorded = after.month_skipped_as_recorded;
  if (!finding.problems.empty())
    finding.problems.insert(finding.problems.begin(),
                            "the faulted run ended with " + std::to_string(faulted.exit_code));
  return finding;
}
