#include "support/e2e.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// What each descriptor of the shell leads to, one a line (the descriptor
// of the directory read for the list is closed by then, and shows none).
const char* const kListDescriptors = "for fd in /proc/$$/fd/*; do readlink \"$fd\" || :; done";

// A program starts with standard input (/dev/null), output (the pipe the
// run reads) and error (discarded) alone: no other descriptor of the test
// process, and none of a run that another thread has going meanwhile. A
// program holding another run's pipe would keep that run from seeing the
// end of its output until this one ended, and a program that hangs would
// stall every run whose pipe it holds.
TEST(RunProgram, StartsTheProgramWithItsStandardDescriptorsAlone) {
  const fs::path dir = make_temp_dir("vantole-e2e-fds");
  struct Case {
    const char* name;
    bool while_another_runs;
  };
  for (const Case& c : {Case{"alone", false}, Case{"while another run is reading", true}}) {
    SCOPED_TRACE(c.name);
    ProgramRun listed;
    const auto list = [&] { listed = run_program("/bin/sh", {"-c", kListDescriptors}, dir); };
    if (c.while_another_runs) {
      RunOptions options;
      options.standard_error = StandardError::kCaptured;
      options.while_running = [&](pid_t) { list(); };
      EXPECT_EQ(run_program("/bin/sh", {"-c", "sleep 0.3"}, dir, options).exit_code, 0);
    } else {
      list();
    }
    EXPECT_EQ(listed.exit_code, 0);
    EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), 3) << listed.output;
    EXPECT_EQ(listed.output.rfind("/dev/null\npipe:[", 0), 0) << listed.output;
  }
  fs::remove_all(dir);
}

// A companion that signals the program late, after it has ended, still
// finds the program's own id: the run is reaped only once the companion is
// done, so the id cannot have gone to another process meanwhile.
TEST(RunProgram, TheProgramIsReapedOnlyAfterItsCompanion) {
  const fs::path dir = make_temp_dir("vantole-e2e-reap");
  for (const bool on_terminal : {false, true}) {
    SCOPED_TRACE(on_terminal ? "on a terminal" : "to a pipe");
    bool still_ours = false;
    const auto late = [&](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      siginfo_t info{};
      still_ours = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == pid;
    };
    int exit_code = -1;
    if (on_terminal) {
      TerminalOptions options;
      options.run.while_running = late;
      exit_code = run_on_terminal("/bin/sh", {"-c", "exit 3"}, dir, options).exit_code;
    } else {
      RunOptions options;
      options.while_running = late;
      exit_code = run_program("/bin/sh", {"-c", "exit 3"}, dir, options).exit_code;
    }
    EXPECT_TRUE(still_ours);
    EXPECT_EQ(exit_code, 3);
  }
  fs::remove_all(dir);
}

}  // namespace
