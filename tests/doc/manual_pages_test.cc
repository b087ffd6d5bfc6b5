// The manual pages pass mandoc's checks without a single warning.
#include <gtest/gtest.h>

#include <string>

#include "support/commands.h"
#include "support/paths.h"

namespace {

const char* const kPages[] = {"vantole.1", "pellidor.1", "lumivard.1"};

std::string page_path(const std::string& page) {
  return std::string(SOURCE_DIR) + "/doc/" + page;
}

TEST(ManualPages, PassMandocLintWithoutWarnings) {
  ASSERT_TRUE(have_command("mandoc")) << "mandoc is missing: run scripts/install-deps";
  for (const char* page : kPages) {
    const ProgramRun lint = run_shell("mandoc -T lint -W warning " + page_path(page), "/");
    EXPECT_EQ(lint.exit_code, 0) << page << "\n" << lint.output;
    EXPECT_EQ(lint.output, "") << page;
  }
}

}  // namespace
