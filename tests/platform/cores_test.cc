#include "platform/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

// The count follows the affinity mask: narrowed to one processor it is 1,
// and given the mask back it is what it was.
TEST(CoresTest, CountsTheProcessorsOfTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  const int before = available_cores();
  EXPECT_EQ(before, CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(available_cores(), 1);
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(available_cores(), before);
}

}  // namespace
