// The viewer reads and writes as it goes: a bulletin of any size, a pipe
// or a device is shown in a few MiB, a closed pipe ends the run quietly,
// and a read that fails midway leaves what was read shown.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/commands.h"
#include "support/e2e.h"
#include "support/emulator.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr long kMiB = 1L << 20;
// What a run may take: the programs' libraries are mapped into about
// 20 MiB of address space before main; a file read whole would need
// hundreds more.
constexpr long kAddressSpace = 64 * kMiB;

std::string viewer() {
  return build_path("lumivard");
}

std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The peak resident memory of a running process, in KiB.
long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return -1;
}

class ViewerStreaming : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!address_space_can_be_limited())
      GTEST_SKIP() << "an AddressSanitizer build needs more address space than the bound";
    dir = make_temp_dir("viewer-streaming");
  }
  void TearDown() override {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  fs::path dir;
};

// A bulletin of 200 MB, the fixture written again and again, shows in
// full within the bound: every row, the last ones as the fixture's.
TEST_F(ViewerStreaming, ABulletinOf200MbInAFewMib) {
  const std::string bulletin = read_bytes(fixture_path("e2e/PCB/BLT1"));
  const std::string plain = without_cr(read_bytes(fixture_path("e2e/ASCII2/BLT1")));
  const long copies = 200'000'000 / static_cast<long>(bulletin.size()) + 1;
  {
    std::ofstream big(dir / "BIG", std::ios::binary);
    std::string block;
    for (int i = 0; i < 256; ++i)
      block += bulletin;
    long written = 0;
    for (; written + 256 <= copies; written += 256)
      big.write(block.data(), static_cast<std::streamsize>(block.size()));
    for (; written < copies; ++written)
      big.write(bulletin.data(), static_cast<std::streamsize>(bulletin.size()));
  }
  RunOptions limited;
  limited.address_space_limit = kAddressSpace;
  limited.standard_error = StandardError::kCaptured;
  limited.timeout_seconds = 120;
  const ProgramRun run =
      run_program("/bin/sh",
                  {"-c", "mkfifo COUNTED && { wc -c <COUNTED >COUNT.txt & } && { '" + viewer() +
                             "' BIG; echo $? >CODE.txt; } | tee COUNTED | tail -c " +
                             std::to_string(plain.size()) + "; wait"},
                  dir, limited);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(read_bytes(dir / "CODE.txt"), "0\n");
  EXPECT_EQ(read_bytes(dir / "COUNT.txt"),
            std::to_string(copies * static_cast<long>(plain.size())) + "\n");
  EXPECT_EQ(run.output, plain);
}

// /dev/zero, endless, runs in the same few MiB until it is stopped; to a
// pipe whose reader has had enough, it ends at once and says nothing,
// whether SIGPIPE ends it or, ignored, the write fails with EPIPE.
TEST_F(ViewerStreaming, DevZeroInConstantMemory) {
  if (kUnderEmulator)
    GTEST_SKIP() << "under qemu-user the memory and the address-space limit are the emulator's "
                    "(its own heap and code cache), not the program's";
  RunOptions limited;
  limited.address_space_limit = kAddressSpace;
  limited.standard_error = StandardError::kCaptured;
  limited.output_path = "/dev/null";
  long peak = -1;
  limited.while_running = [&](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    peak = peak_kib(pid);
    ::kill(pid, SIGTERM);
  };
  const ProgramRun run = run_program(viewer(), {"/dev/zero"}, dir, limited);
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 16 * 1024) << "KiB after 1.5 s of /dev/zero";

  for (const char* sigpipe : {"", "trap '' PIPE; "}) {
    SCOPED_TRACE(sigpipe);
    RunOptions piped;
    piped.address_space_limit = kAddressSpace;
    piped.timeout_seconds = 20;
    const ProgramRun head =
        run_program("/bin/sh",
                    {"-c", std::string(sigpipe) + "'" + viewer() +
                               "' /dev/zero 2>ERR.txt | head -c 1048576 | wc -c; cat ERR.txt"},
                    dir, piped);
    EXPECT_EQ(head.exit_code, 0);
    EXPECT_EQ(head.output, "1048576\n");
  }
}

// A read that fails after the first block: the rows read so far are
// shown, then one line names the file and the reason, and the code is 1.
TEST_F(ViewerStreaming, AReadErrorMidway) {
  std::string text;
  for (int row = 0; text.size() < 3 * kMiB; ++row) {
    std::string line = "row " + std::to_string(row);
    line.resize(63, '.');
    text += line + "\n";
  }
  write_bytes(dir / "LONG", text);
  RunOptions failing;
  failing.standard_error = StandardError::kCaptured;
  failing.fail_calls = {
      {"FAIL_CALL", "read"}, {"FAIL_PATH", "LONG"}, {"FAIL_NTH", "2"}, {"FAIL_ERRNO", "5"}};
  const ProgramRun run = run_program(viewer(), {"LONG"}, dir, failing);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, "lumivard: LONG: Input/output error\n");
  EXPECT_EQ(run.output, text.substr(0, kMiB));

  const ProgramRun directory = run_program(viewer(), {"."}, dir, failing);
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_EQ(directory.errors, "lumivard: .: Is a directory\n");
}

// Out of memory ends the run with one line and code 3, not an abort: the
// bound here is the least in which the viewer starts at all, which leaves
// no room for the block a file is read in.
TEST_F(ViewerStreaming, OutOfMemoryIsOneLine) {
  if (kUnderEmulator)
    GTEST_SKIP() << "under qemu-user the memory and the address-space limit are the emulator's "
                    "(its own heap and code cache), not the program's";
  write_bytes(dir / "BLT1", read_bytes(fixture_path("e2e/PCB/BLT1")));
  long low = 4 * kMiB;  // too little to start
  long high = kAddressSpace;
  while (high - low > 64 * 1024) {
    const long middle = (low + high) / 2;
    RunOptions limited;
    limited.address_space_limit = middle;
    (run_program(viewer(), {"--version"}, dir, limited).exit_code == 0 ? high : low) = middle;
  }
  RunOptions limited;
  limited.address_space_limit = high;
  limited.standard_error = StandardError::kCaptured;
  const ProgramRun run = run_program(viewer(), {"BLT1"}, dir, limited);
  EXPECT_EQ(run.exit_code, 3) << "limit " << high;
  EXPECT_EQ(run.errors, "lumivard: out of memory\n");
}

}  // namespace
