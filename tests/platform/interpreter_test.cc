/*
 * Runs DOS command tails through run_command_interpreter in two setups. With COMSPEC naming a
 * program, that program is started, and the probe or a script writes what it saw to a record file
 * that the test reads back. With COMSPEC unset or empty, COPY and PKZIP.EXE tails are carried out
 * without one, on files under a temporary directory that stands for drive T:. Settings reach the
 * interpreter and its child through the process environment, and breaks through a process-wide
 * flag, so the fixture resets both around each test.
 */
#include "platform/interpreter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/user_break.h"
#include "support/emulator.h"
#include "support/paths.h"
#include "support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, so a child that never wrote its record shows
// up as a mismatch in the caller's checks.
std::vector<std::string> lines_in(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

class InterpreterTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("interp");
    record = dir / "record";
    probe = build_path("interpreter_probe");
    ::setenv("PROBE_RECORD", record.c_str(), 1);
    // A COMSPEC inherited from the shell that runs the tests would send the built-in tests to a
    // real program, and a leftover PROBE_ setting would change what the probe does.
    for (const char* name : {"PROBE_EXIT", "PROBE_KILL_PARENT", "PROBE_RAISE", "COMSPEC"}) {
      ::unsetenv(name);
    }
    ::setenv("DOS_DRIVE_T", dir.c_str(), 1);
    clear_user_break();
  }
  void TearDown() override {
    for (const char* name : {"PROBE_RECORD", "PROBE_EXIT", "PROBE_KILL_PARENT", "PROBE_RAISE",
                             "COMSPEC", "DOS_DRIVE_T"}) {
      ::unsetenv(name);
    }
    clear_user_break();
    fs::remove_all(dir);
  }

  fs::path dir;
  // Named to the child through PROBE_RECORD; it does not exist until a child writes it.
  fs::path record;
  std::string probe;
};

TEST_F(InterpreterTest, ComspecGetsTheTailSplitAtBlanks) {
  ::setenv("COMSPEC", probe.c_str(), 1);
  ::setenv("PROBE_EXIT", "7", 1);
  // The runs of two and three blanks and the blank at the end must not yield empty arguments.
  const Result<InterpreterOutcome> outcome = run_command_interpreter(
      "/C PKZIP.EXE -a -ex  C:\\MAIL\\VT020194 C:\\MAIL\\HALDO.LOG   > NUL ");
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value.exit_code, 7);
  // The program's own path comes first, then the eight words of the tail. The redirection is not
  // interpreted: ">" and "NUL" arrive as plain arguments, while all three standard descriptors are
  // on /dev/null.
  std::vector<std::string> expected = {probe,
                                       "/C",
                                       "PKZIP.EXE",
                                       "-a",
                                       "-ex",
                                       "C:\\MAIL\\VT020194",
                                       "C:\\MAIL\\HALDO.LOG",
                                       ">",
                                       "NUL",
                                       "fd0=/dev/null",
                                       "fd1=/dev/null",
                                       "fd2=/dev/null",
                                       "SIGINT=default",
                                       "SIGTERM=default"};
  EXPECT_EQ(lines_in(record), expected);
}

TEST_F(InterpreterTest, ComspecExitCodes) {
  ::setenv("COMSPEC", probe.c_str(), 1);
  // 0 and 255 are the ends of what an exit status can hold; 255 must stay apart from the -1 that
  // stands for no exit code.
  for (int code : {0, 1, 255}) {
    ::setenv("PROBE_EXIT", std::to_string(code).c_str(), 1);
    const Result<InterpreterOutcome> outcome = run_command_interpreter("/C Copy A B > Nul");
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value.exit_code, code);
  }
  ::setenv("PROBE_RAISE", "1", 1);  // killed by a signal: no exit code
  // PROBE_EXIT is still 255 from the loop, so -1 can only come from the death by signal. The
  // outcome is ok all the same, because the program was started.
  const Result<InterpreterOutcome> killed = run_command_interpreter("/C X");
  EXPECT_TRUE(killed.ok());
  EXPECT_EQ(killed.value.exit_code, -1);
}

TEST_F(InterpreterTest, ComspecThatCannotRunIsNotStarted) {
  if (kUnderEmulator)
    GTEST_SKIP() << "qemu-user runs posix_spawn's child as a fork, not in the parent's memory, "
                    "so a failed exec comes back as the child's exit, not from posix_spawn";
  // Created without an execute bit, so exec refuses it whatever it contains.
  std::ofstream(dir / "plain") << "not a program\n";
  for (std::string comspec : {(dir / "missing").string(), (dir / "plain").string(), dir.string()}) {
    ::setenv("COMSPEC", comspec.c_str(), 1);
    const Result<InterpreterOutcome> outcome = run_command_interpreter("/C COPY A B");
    EXPECT_FALSE(outcome.ok()) << comspec;
    // The errno tells a program that never started from one that ran and returned a non-zero code.
    EXPECT_NE(outcome.failure.host_errno, 0) << comspec;
  }
}

TEST_F(InterpreterTest, BreakWhileTheChildRunsIsSetAsideThenHandlersAreBack) {
  // Without the handler, the signals raised at the end would kill the test process by their
  // default action.
  install_user_break_handler();
  ::setenv("COMSPEC", probe.c_str(), 1);
  ::setenv("PROBE_KILL_PARENT", "1", 1);
  const Result<InterpreterOutcome> outcome = run_command_interpreter("/C X");
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value.exit_code, 0);
  EXPECT_FALSE(user_break_pending());
  // The child started with default dispositions, not the parent's ignore.
  std::vector<std::string> lines = lines_in(record);
  // Stops the test here, since size() - 2 would wrap around on a shorter list.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "SIGINT=default");
  EXPECT_EQ(lines.back(), "SIGTERM=default");

  ::raise(SIGINT);
  // raise returns only after the handler has run in this thread, so the flag can be read at once.
  EXPECT_TRUE(user_break_pending());
  // Cleared so that the next check can be met by SIGTERM alone.
  clear_user_break();
  ::raise(SIGTERM);
  EXPECT_TRUE(user_break_pending());
}

TEST_F(InterpreterTest, BuiltInCopy) {
  // The CR LF pairs and the byte above 127 show that the copy changes nothing. The name is lower
  // case on disk, yet the tails below find it as BLT1.
  std::ofstream(dir / "blt1", std::ios::binary) << "bulletin\r\n\xdb\r\n";
  for (const char* tail : {"/C Copy T:\\BLT1 T:\\BLT2 > Nul", "/c COPY T:\\BLT1 T:\\BLT3 >NUL",
                           "/C copy T:\\BLT1 T:\\BLT4"}) {
    const Result<InterpreterOutcome> outcome = run_command_interpreter(tail);
    EXPECT_TRUE(outcome.ok()) << tail;
    EXPECT_EQ(outcome.value.exit_code, 0) << tail;
  }
  for (const char* name : {"BLT2", "BLT3", "BLT4"}) {
    std::ifstream in(dir / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bulletin\r\n\xdb\r\n") << name;
  }
  ::setenv("COMSPEC", "", 1);  // empty counts as unset
  // A failed copy is reported as the exit code a command would give, and it leaves no empty target
  // behind.
  EXPECT_EQ(run_command_interpreter("/C COPY T:\\MISSING T:\\BLT5 > NUL").value.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "BLT5"));
}

// PKZIP.EXE -a -ex BASE FILE adds FILE to BASE.ZIP, deflated, under its
// upper-case name without directory; a second file of a taken name goes
// beside the first under a free one, and a file the archive holds already
// is not added again.
TEST_F(InterpreterTest, BuiltInArchiverAddsEntriesUnderFreeNames) {
  fs::create_directory(dir / "Mail");
  const std::string log(5000, 'L');
  std::ofstream(dir / "Mail" / "haldo.log", std::ios::binary) << log;
  std::ofstream(dir / "blt1", std::ios::binary) << "first bulletin\r\n";
  EXPECT_EQ(
      run_command_interpreter("/C PKZIP.EXE -a -ex T:\\MAIL\\VT020194 T:\\MAIL\\HALDO.LOG > NUL")
          .value.exit_code,
      0);
  // The base name is the same as before, so this run has to add to the archive that the first one
  // made.
  EXPECT_EQ(run_command_interpreter("/C pkzip.exe -a -ex T:\\MAIL\\VT020194 T:\\blt1 >NUL")
                .value.exit_code,
            0);
  const fs::path archive = dir / "Mail" / "VT020194.ZIP";
  EXPECT_EQ(zip_entries(archive),
            (std::vector<ZipEntry>{{"HALDO.LOG", ZIP_CM_DEFLATE, log},
                                   {"BLT1", ZIP_CM_DEFLATE, "first bulletin\r\n"}}));
  EXPECT_LT(fs::file_size(archive), 1000u);  // 5000 equal bytes, deflated

  // Same name, other bytes: this one needs a free name. HALDO.LOG, added again below with its
  // bytes unchanged, gets no second entry but still exits with 0.
  std::ofstream(dir / "blt1", std::ios::binary | std::ios::trunc) << "second\r\n";
  EXPECT_EQ(run_command_interpreter("/C PKZIP.EXE -a -ex T:\\MAIL\\VT020194 T:\\BLT1 > NUL")
                .value.exit_code,
            0);
  EXPECT_EQ(
      run_command_interpreter("/C PKZIP.EXE -a -ex T:\\MAIL\\VT020194 T:\\MAIL\\HALDO.LOG > NUL")
          .value.exit_code,
      0);
  EXPECT_EQ(zip_entries(archive),
            (std::vector<ZipEntry>{{"HALDO.LOG", ZIP_CM_DEFLATE, log},
                                   {"BLT1", ZIP_CM_DEFLATE, "first bulletin\r\n"},
                                   {"BLT1.2", ZIP_CM_DEFLATE, "second\r\n"}}));
}

// The archiver takes files only: a FIFO (whose open would wait for a
// writer) and a link to /dev/zero (bytes without end) fail at once, and no
// archive is made; the null device is archived as an empty entry.
TEST_F(InterpreterTest, BuiltInArchiverTakesOnlyFiles) {
  ::alarm(10);  // a wait ends the test here instead of holding it
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  // Called directly, because the failure code is wanted here and a command tail is checked by its
  // exit code.
  EXPECT_EQ(run_builtin_archiver("T:\\VT020194", "T:\\PIPE").failure.code, kAccessDenied);
  EXPECT_EQ(run_builtin_archiver("T:\\VT020194", "T:\\ZERO").failure.code, kAccessDenied);
  EXPECT_FALSE(fs::exists(dir / "VT020194.ZIP"));
  // Has to follow the check that no archive exists, as this call makes one.
  EXPECT_TRUE(run_builtin_archiver("T:\\VT020194", "T:\\NUL").ok());
  EXPECT_EQ(zip_entries(dir / "VT020194.ZIP"),
            (std::vector<ZipEntry>{{"NUL", ZIP_CM_DEFLATE, ""}}));
  ::alarm(0);
}

TEST_F(InterpreterTest, BuiltInFailsOtherCommands) {
  // The source exists, so the COPY tails below fail for their form: no /C, one name, three names,
  // or a redirection to something other than NUL.
  std::ofstream(dir / "blt1") << "x\r\n";
  for (const char* tail : {"", "/C", "/C DIR", "COPY T:\\BLT1 T:\\B", "/C COPY T:\\BLT1",
                           "/C COPY T:\\BLT1 T:\\B T:\\C", "/C COPY T:\\BLT1 T:\\B > OUT",
                           "/C PKZIP.EXE -a -ex T:\\VT020194 T:\\MISSING > NUL",
                           "/C PKZIP.EXE -x T:\\VT020194 T:\\BLT1"}) {
    const Result<InterpreterOutcome> outcome = run_command_interpreter(tail);
    EXPECT_TRUE(outcome.ok()) << tail;
    EXPECT_NE(outcome.value.exit_code, 0) << tail;
  }
  // Three of the tails name T:\B as a target, and none may have written it before failing.
  EXPECT_FALSE(fs::exists(dir / "B"));
}

// This program ignores SIGPIPE (install_user_break_handler); an ignored
// signal would stay ignored across exec, so the child must get it back at
// its default. The child here is a script that records the ignored-signal
// mask the kernel shows for it.
TEST_F(InterpreterTest, ChildStartsWithSigpipeAtItsDefault) {
  install_user_break_handler();
  struct sigaction pipe_action {};
  ::sigaction(SIGPIPE, nullptr, &pipe_action);
  // If SIGPIPE were not ignored here, the child's clear bit would prove nothing.
  ASSERT_EQ(pipe_action.sa_handler, SIG_IGN);
  fs::path script = dir / "show-ignored";
  // The stream is a temporary, closed at the end of the statement; Linux refuses to execute a file
  // that is still open for writing. In the script, exec turns the shell into grep, and ignored
  // signals survive that, so grep reads its own mask.
  std::ofstream(script)
      << "#!/bin/sh\nexec grep '^SigIgn:' /proc/self/status > \"$PROBE_RECORD\"\n";
  fs::permissions(script, fs::perms::owner_all);
  ::setenv("COMSPEC", script.c_str(), 1);
  const Result<InterpreterOutcome> outcome = run_command_interpreter("/C X");
  ASSERT_TRUE(outcome.ok());
  ASSERT_EQ(outcome.value.exit_code, 0);
  std::vector<std::string> lines = lines_in(record);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].rfind("SigIgn:", 0), 0u) << lines[0];
  // Skips the seven characters of "SigIgn:"; stoull passes over the tab and reads the rest as
  // hexadecimal.
  unsigned long long ignored = std::stoull(lines[0].substr(7), nullptr, 16);
  // Signal n is bit n - 1 of the mask: SIGPIPE, 13, is 0x1000, SIGINT, 2, is 0x2 and SIGTERM, 15,
  // is 0x4000.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM})
    EXPECT_EQ(ignored & (1ull << (sig - 1)), 0u) << "signal " << sig << " ignored in the child";
}

}  // namespace
