#include "platform/user_break.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "platform/failure.h"

namespace {

TEST(UserBreak, RequestedBreakEndsWith255AtTheNextCheck) {
  clear_user_break();
  EXPECT_EQ(run_to_end([] { check_user_break(); }), 0);
  request_user_break();
  EXPECT_TRUE(user_break_pending());
  EXPECT_EQ(run_to_end([] { check_user_break(); }), 255);
  clear_user_break();
  EXPECT_EQ(run_to_end([] { check_user_break(); }), 0);
}

TEST(UserBreak, SignalsOnlySetTheFlag) {
  install_user_break_handler();
  for (int sig : {SIGINT, SIGTERM}) {
    clear_user_break();
    ::raise(sig);  // the process lives on
    EXPECT_TRUE(user_break_pending()) << sig;
    EXPECT_EQ(run_to_end([] { check_user_break(); }), 255) << sig;
  }
  clear_user_break();
}

TEST(UserBreakDeathTest, NoEndAfterCheckingStops) {
  // In a child process, as switching checking off lasts for the whole run.
  EXPECT_EXIT(
      {
        request_user_break();
        stop_user_break_checking();
        std::exit(run_to_end([] { check_user_break(); }));
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
