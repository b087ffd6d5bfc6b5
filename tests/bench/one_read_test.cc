// The benchmark's probe of the one read: on a log the daily run counts in
// one read it reports no fallback, on one that the passes must read line
// by line (a month turn, a Ctrl-Z, a count below zero) one, each with the
// lines it read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/e2e.h"
#include "support/paths.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

TEST(OneReadProbe, ReportsWhetherTheDailyRunFallsBack) {
  const fs::path dir = make_temp_dir("one-read");
  const std::string start = "01-30-27 08:00:00 Tossing mail\r\n";
  const std::string areas =
      "01-30-27 08:00:01 Area GENERAL ... 3 messages\r\n"
      "01-31-27 08:00:02 Area GENERAL: 2 message(s)\r\n";
  struct Case {
    const char* what;
    std::string log;
    const char* run_date;
    const char* report;
  };
  const Case cases[] = {
      {"a day of the log's month", start + areas, "01-31-27",
       "one-read fallbacks 0 lines 3 threads 1\n"},
      {"a month turn", start + areas + "02-01-27 08:00:00 Tossing mail\r\n", "02-01-27",
       "one-read fallbacks 1 lines 0 threads 1\n"},
      {"a count below zero", start + "01-30-27 08:00:01 Area GENERAL ... -3 messages\r\n" + areas,
       "01-31-27", "one-read fallbacks 1 lines 0 threads 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(dir / "HALDO.LOG", c.log);
    RunOptions options;
    options.standard_error = StandardError::kWithOutput;
    const ProgramRun run = run_program(std::string(BUILD_DIR) + "/bench_one_read",
                                       {"HALDO.LOG", c.run_date}, dir, options);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, c.report);
  }
  fs::remove_all(dir);
}

}  // namespace
