#include "platform/file_lease.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

class FileLeaseTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("lease");
    path = (dir / "HALDO.LOG").string();
    std::ofstream(path, std::ios::binary) << "a line\r\n";
    const int fd = ::open(path.c_str(), O_RDONLY);
    Lease probe;
    const LeaseOutcome outcome = take_read_lease(probe, fd);
    end_lease(probe);
    ::close(fd);
    if (outcome == LeaseOutcome::kUnsupported)
      GTEST_SKIP() << "this file system has no leases";
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  std::string path;
};

// A file is open for writing while any descriptor of it is, in this process
// or another; descriptors open for reading only do not count.
TEST_F(FileLeaseTest, TellsWhetherAFileIsOpenForWriting) {
  struct Case {
    const char* what;
    int other_flags;  // another descriptor of the file, or -1 for none
    Writers writers;
  } cases[] = {
      {"no other descriptor", -1, Writers::kNone},
      {"another one for reading", O_RDONLY, Writers::kNone},
      {"one for appending", O_WRONLY | O_APPEND, Writers::kSome},
      {"one for reading and writing", O_RDWR, Writers::kSome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int other = c.other_flags < 0 ? -1 : ::open(path.c_str(), c.other_flags);
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(writers_of(fd), c.writers);
    EXPECT_EQ(writers_of(fd), c.writers) << "the lease was not given back";
    ::close(fd);
    if (other >= 0)
      ::close(other);
  }
}

// A write lease is held only while no other descriptor of the file is open.
TEST_F(FileLeaseTest, AWriteLeaseOnlyAlone) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  Lease lease;
  ASSERT_EQ(take_write_lease(lease, fd), LeaseOutcome::kHeld);
  end_lease(lease);
  const int reader = ::open(path.c_str(), O_RDONLY);
  EXPECT_EQ(take_write_lease(lease, fd), LeaseOutcome::kBusy);
  EXPECT_EQ(lease.fd, -1);
  end_lease(lease);  // none held: nothing to do
  ::close(reader);
  ::close(fd);
}

// While a lease is held, another open of the file waits until it is given
// back, and the host's notice of that open (a SIGIO) does not end the
// process; SIGIO's action is as it was afterwards.
TEST_F(FileLeaseTest, AnOpenWaitsForTheLeaseAndItsNoticeIsHarmless) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  Lease lease;
  ASSERT_EQ(take_write_lease(lease, fd), LeaseOutcome::kHeld);
  std::atomic<bool> given_back{false};
  std::atomic<bool> opened_after{false};
  std::thread other([&] {
    const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
    opened_after = given_back.load();
    ::close(writer);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  given_back = true;
  end_lease(lease);
  other.join();
  EXPECT_TRUE(opened_after);
  struct sigaction io = {};
  ASSERT_EQ(::sigaction(SIGIO, nullptr, &io), 0);
  EXPECT_EQ(io.sa_handler, SIG_DFL);
  ::close(fd);
}

// What is no regular file has no lease: whether it is open for writing
// cannot be told.
TEST(FileLease, NoneOnWhatIsNoRegularFile) {
  const int fd = ::open("/dev/null", O_RDONLY);
  EXPECT_EQ(writers_of(fd), Writers::kUnknown);
  ::close(fd);
  const int out = ::open("/dev/null", O_WRONLY);
  Lease lease;
  EXPECT_EQ(take_write_lease(lease, out), LeaseOutcome::kUnsupported);
  ::close(out);
}

}  // namespace
