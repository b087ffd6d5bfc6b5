#include "platform/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <type_traits>

#include "platform/failure.h"

namespace {

Result<void> renamed(bool works) {
  if (!works)
    return Failure{kAccessDenied, EACCES};
  return {};
}

Result<std::string> host_path(bool works) {
  if (!works)
    return Failure{kPathNotFound, ENOTDIR};
  return std::string("/srv/bbs/HALDO.LOG");
}

TEST(Result, ASuccessHasNoCode) {
  const Result<void> done = renamed(true);
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(done.failure.code, 0);
  EXPECT_EQ(done.failure.host_errno, 0);
  EXPECT_TRUE(Result<void>{}.ok());
  EXPECT_TRUE(Result<int>{}.ok());
}

TEST(Result, AFailureKeepsItsCodeAndTheHostsErrno) {
  const Result<void> done = renamed(false);
  EXPECT_FALSE(done.ok());
  EXPECT_EQ(done.failure.code, kAccessDenied);
  EXPECT_EQ(done.failure.host_errno, EACCES);
}

// A failure this layer decides on itself has a code and no errno: it is
// a failure all the same.
TEST(Result, ACodeWithoutErrnoIsAFailure) {
  const Result<void> refused = Failure{kAccessDenied, 0};
  EXPECT_FALSE(refused.ok());
}

TEST(Result, AValueComesWithASuccessOnly) {
  const Result<std::string> found = host_path(true);
  EXPECT_TRUE(found.ok());
  EXPECT_EQ(found.value, "/srv/bbs/HALDO.LOG");
  const Result<std::string> missing = host_path(false);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.value, "");
  EXPECT_EQ(missing.failure.code, kPathNotFound);
  EXPECT_EQ(missing.failure.host_errno, ENOTDIR);
}

TEST(Result, AFailureWithCodeZeroIsASuccess) {
  const Result<long> none = Failure{};
  EXPECT_TRUE(none.ok());
  EXPECT_EQ(none.value, 0);
}

// Plain values: a result is copied like the value and the two ints it holds.
static_assert(std::is_trivially_copyable_v<Result<void>>);
static_assert(std::is_trivially_copyable_v<Result<long>>);

}  // namespace
