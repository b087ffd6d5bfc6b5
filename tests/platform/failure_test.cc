/*
 * Checks the guards for addition and ranges, the translation of errno values into DOS codes, and
 * run_to_end, which runs a callable and gives back the code it ended with. The guards return the
 * value when it is acceptable and otherwise end with a code, so their failing cases run inside
 * run_to_end. A pending user break is state that outlives a call, so the test that requests one
 * clears it before and after.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/user_break.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Failure, CheckedAddOverflowEndsWith215) {
  EXPECT_EQ(checked_add(kMax - 1, 1), kMax);
  // -2147483648 + 2147483647 is -1: operands at both limits are fine as long as the sum fits.
  EXPECT_EQ(checked_add(kMin, kMax), -1);
  EXPECT_EQ(run_to_end([] { checked_add(kMax, 1); }), 215);
  EXPECT_EQ(run_to_end([] { checked_add(kMin, -1); }), 215);
}

TEST(Failure, CheckRangeIsInclusiveAndEndsWith201) {
  EXPECT_EQ(check_range(0, 0, 1501), 0);
  EXPECT_EQ(check_range(1501, 0, 1501), 1501);
  EXPECT_EQ(run_to_end([] { check_range(1502, 0, 1501); }), 201);
  EXPECT_EQ(run_to_end([] { check_range(-1, 0, 1501); }), 201);
}

TEST(Failure, RunToEndGivesTheCode) {
  EXPECT_EQ(run_to_end([] {}), 0);
  EXPECT_EQ(run_to_end([] { end_process(1); }), 1);
  EXPECT_EQ(run_to_end([] { fail_io(ENOSPC, true); }), 101);
  // Stays false because end_process does not return to the lambda: the assignment after it is
  // never reached.
  bool after = false;
  EXPECT_EQ(run_to_end([&] {
              end_process(255);
              after = true;
            }),
            255);
  EXPECT_FALSE(after);
}

TEST(Failure, MemoryThatRunsOutIsHeapOverflow) {
  EXPECT_EQ(run_to_end([] { throw std::bad_alloc(); }), 203);
  // A resize beyond max_size throws std::length_error, not std::bad_alloc, and must give the same
  // code.
  EXPECT_EQ(run_to_end([] {
              std::string text;
              text.resize(text.max_size() + 1);
            }),
            203);
}

TEST(Failure, DosErrorCodes) {
  struct Case {
    int host_errno;
    bool writing;
    int code;
  } cases[] = {
      {ENOENT, false, 2}, {ENOTDIR, true, 3}, {EMFILE, false, 4},  {ENFILE, true, 4},
      {EACCES, false, 5}, {EPERM, true, 5},   {EROFS, true, 5},    {EISDIR, false, 5},
      {EIO, false, 100},  {EIO, true, 101},   {ENOSPC, true, 101}, {EDQUOT, true, 101},
      {EFBIG, true, 101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_error_code(c.host_errno, c.writing), c.code) << c.host_errno;
  }
}

// A call that a break interrupted is the break; without one pending, an
// interrupted call is a failed read or write like any other.
TEST(Failure, AnInterruptedCallIsTheUserBreakWhileOneIsPending) {
  clear_user_break();
  EXPECT_EQ(dos_error_code(EINTR, false), 100);
  EXPECT_EQ(dos_error_code(EINTR, true), 101);
  request_user_break();
  EXPECT_EQ(dos_error_code(EINTR, false), 255);
  EXPECT_EQ(dos_error_code(EINTR, true), 255);
  EXPECT_EQ(run_to_end([] { fail_io(EINTR, true); }), 255);
  // The pending break changes the code of EINTR but not that of EIO.
  EXPECT_EQ(dos_error_code(EIO, false), 100);
  clear_user_break();
}

}  // namespace
