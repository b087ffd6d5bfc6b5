#include "platform/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "platform/user_break.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class RunLockTest : public testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("lock").string(); }
  void TearDown() override {
    clear_user_break();
    fs::remove_all(dir);
  }

  static long elapsed_ms(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
  }

  std::string dir;
};

// The lock belongs to the open directory: a second one, even in the same
// process, waits for it and then gives up; once the first is released it
// is free.
TEST_F(RunLockTest, ASecondLockWaitsAndGivesUp) {
  RunLock first;
  ASSERT_EQ(take_run_lock(first, dir, 0).value, LockOutcome::kHeld);
  EXPECT_GE(first.fd, 0);
  EXPECT_EQ(first.dir, dir);
  EXPECT_FALSE(first.waited);
  // Kept across exec by no program the run starts.
  EXPECT_NE(::fcntl(first.fd, F_GETFD) & FD_CLOEXEC, 0);

  RunLock second;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(take_run_lock(second, dir, 300).value, LockOutcome::kInUse);
  EXPECT_GE(elapsed_ms(start), 300);
  EXPECT_EQ(second.fd, -1);

  release_run_lock(first);
  EXPECT_EQ(first.fd, -1);
  EXPECT_EQ(take_run_lock(second, dir, 0).value, LockOutcome::kHeld);
  release_run_lock(second);
}

TEST_F(RunLockTest, ALockReleasedDuringTheWaitIsTaken) {
  const int other = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::thread releaser([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(other);
  });
  RunLock lock;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(take_run_lock(lock, dir, 10'000).value, LockOutcome::kHeld);
  releaser.join();
  EXPECT_GE(elapsed_ms(start), 200);
  EXPECT_LT(elapsed_ms(start), 5'000);
  EXPECT_TRUE(lock.waited);
  release_run_lock(lock);
}

// No lock to be had is not a lock held: the caller ends its run. The
// directory is named for its record, absolute where it exists, and the
// host's reason is kept for the line that says why.
TEST_F(RunLockTest, ADirectoryThatCannotBeOpenedGivesNoLock) {
  RunLock lock;
  const Result<LockOutcome> missing = take_run_lock(lock, dir + "/missing", 1'000);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure.host_errno, ENOENT);
  EXPECT_EQ(lock.dir, dir + "/missing");
  EXPECT_EQ(take_run_lock(lock, "", 1'000).failure.host_errno, ENOENT);
  EXPECT_EQ(lock.fd, -1);
  const Result<LockOutcome> held = take_run_lock(lock, dir + "/.", 0);
  EXPECT_TRUE(held.ok());
  EXPECT_EQ(held.value, LockOutcome::kHeld);
  EXPECT_EQ(lock.dir, fs::canonical(dir).string());
  release_run_lock(lock);
}

// A break during the wait ends the process as every break does.
TEST_F(RunLockTest, ABreakEndsTheWait) {
  RunLock first;
  ASSERT_EQ(take_run_lock(first, dir, 0).value, LockOutcome::kHeld);
  request_user_break();
  RunLock second;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(run_to_end([&] { static_cast<void>(take_run_lock(second, dir, 10'000)); }), kUserBreak);
  EXPECT_LT(elapsed_ms(start), 5'000);
  release_run_lock(first);
}

}  // namespace
