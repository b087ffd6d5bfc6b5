#include "status/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dates.h"
#include "platform/failure.h"
#include "status/run_context.h"
#include "support/records_fixture.h"

namespace {

// The run context is large (the conference table): it is kept off the
// stack, and made before the records fixture that works on its records.
struct HeldContext {
  std::unique_ptr<RunContext> context = std::make_unique<RunContext>();
};

// A board in the test directory (drive C:): the executable's directory is
// BIN\ (through the VANTOLE variable), the configuration VANTOLE.CFG there,
// a log with mail of today. The run reads the host's clock, so the log is
// dated by it.
class DriverTest : protected HeldContext, public RecordsTest {
 protected:
  DriverTest() : RecordsTest(context->records) {}

  void SetUp() override {
    RecordsTest::SetUp();
    set_env("VANTOLE", "BIN");
    std::filesystem::create_directory(dir / "BIN");
    records.args = {"BIN\\VANTOLE.CFG"};
    write_file("HALDO.LOG", dos_lines({today + " 07:00:00 Tossing mail",
                                       today + " 08:00:00 Area GENERAL ... 3 messages",
                                       today + " 08:01:00 Area GENERAL: 2 messages"}));
  }

  void configure(const std::string& log, const std::string& import_bulletin,
                 const std::string& last_import_bulletin) {
    write_file("BIN/VANTOLE.CFG",
               dos_lines({"Harbour Light BBS", "x", "Rime", log, import_bulletin, "C:\\BLT2",
                          last_import_bulletin, "PCB", "NORMAL", "VANTOLE.LUP"}));
  }

  int run() {
    return end_code([&] { run_status(*context); });
  }

  bool screen_shows(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (row_text(row).find(text) != std::string::npos)
        return true;
    }
    return false;
  }

  const std::string today = read_clock().run_date;
};

// Each bulletin that cannot be created ends the run in its own way: the
// pass's bulletin and the Last-import bulletin terminate with their message,
// the no-entries bulletin of a missing log shows the usage screen.
TEST_F(DriverTest, ABulletinThatCannotBeCreatedEndsTheRun) {
  set_env("DOS_DRIVE_Q", nullptr);  // drive Q: is not mapped
  const struct {
    const char* what;
    const char* log;
    const char* import_bulletin;
    const char* last_import_bulletin;
    const char* message;
    bool usage_screen;
  } cases[] = {
      {"Import bulletin", "C:\\HALDO.LOG", "Q:\\BLT1", "C:\\BLT3", "Unable to open Q:\\BLT1",
       false},
      {"Last-import bulletin", "C:\\HALDO.LOG", "C:\\BLT1", "Q:\\BLT3", "Error opening Q:\\BLT3",
       false},
      {"no-entries bulletin of a missing log", "C:\\NOLOG\\HALDO.LOG", "Q:\\BLT1", "C:\\BLT3",
       "Command line/configuration option error", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "BIN" / "VANTOLE.ERR");
    open_model_console(records.console, 25, 1, TerminalInfo{});
    configure(c.log, c.import_bulletin, c.last_import_bulletin);
    EXPECT_EQ(run(), kExitUsage);
    const std::string records = read_file("BIN/VANTOLE.ERR");
    EXPECT_NE(records.find("\r\n" + std::string(c.message) + "\r\n"), std::string::npos) << records;
    EXPECT_EQ(screen_shows("Syntax: VANTOLE VANTOLE.CFG"), c.usage_screen);
    EXPECT_EQ(screen_shows("Program Terminated!"), !c.usage_screen);
    EXPECT_FALSE(exists("BLT2"));  // the run ended before the Export pass
  }
}

TEST_F(DriverTest, MissingLogWritesNoEntriesBulletinsAndTerminates) {
  configure("C:\\NOLOG\\HALDO.LOG", "C:\\BLT1", "C:\\BLT3");
  write_file("BLT2", "yesterday's export bulletin\r\n");
  EXPECT_EQ(run(), kExitUsage);
  ASSERT_TRUE(exists("BLT1"));
  EXPECT_NE(read_file("BLT1").find("No Entries Found!"), std::string::npos);
  EXPECT_EQ(read_file("BLT2"), read_file("BLT1"));
  EXPECT_FALSE(exists("BLT3"));
  const std::string records = read_file("BIN/VANTOLE.ERR");
  EXPECT_NE(records.find("\r\nUnable to locate C:\\NOLOG\\HALDO.LOG\r\n"), std::string::npos);
  EXPECT_TRUE(screen_shows("   Program Terminated!"));
}

// An empty table writes the no-entries bulletin in place of the pass's
// bulletin and ends the run; the Export bulletin keeps its old contents.
TEST_F(DriverTest, EmptyTableWritesNoEntriesAndTerminates) {
  configure("C:\\HALDO.LOG", "C:\\BLT1", "C:\\BLT3");
  write_file("HALDO.LOG", dos_lines({today + " 07:00:00 Tossing mail", today + " 08:00 Nothing"}));
  write_file("BLT2", "yesterday's export bulletin\r\n");
  EXPECT_EQ(run(), kExitUsage);
  EXPECT_NE(read_file("BLT1").find("No Entries Found!"), std::string::npos);
  EXPECT_EQ(read_file("BLT2"), "yesterday's export bulletin\r\n");
  EXPECT_NE(read_file("BIN/VANTOLE.ERR").find("\r\nConference count was zero\r\n"),
            std::string::npos);
}

// A line of today without a date of its own counts into today, but gives no
// time of the last import: the Last-import bulletin shows the run's time.
TEST_F(DriverTest, LastImportWithoutATimeFromTheLogShowsTheRunTime) {
  configure("C:\\HALDO.LOG", "C:\\BLT1", "C:\\BLT3");
  write_file("HALDO.LOG", dos_lines({today + " 08:00:00 Tossing mail",
                                     "                  Area GENERAL ... 3 messages",
                                     today + " 08:01:00 Done"}));
  ASSERT_EQ(run(), -1);
  const std::string run_time = records.clock.run_time;
  EXPECT_EQ(context->scanner.last_import_time, run_time);
  EXPECT_NE(read_file("BLT3").find(" at @X03" + run_time + "\r\n"), std::string::npos)
      << read_file("BLT3");
}

}  // namespace
