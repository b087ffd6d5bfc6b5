#include "status/bulletins/networks_bulletins.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "status/bulletins/bulletin_fixture.h"
#include "status/run_context.h"

namespace {

constexpr unsigned char kWhiteAttr = 0x0F;
constexpr unsigned char kLightRedAttr = 0x0C;
constexpr unsigned char kYellowAttr = 0x0E;

struct HeldContext {
  std::unique_ptr<RunContext> owned_context = std::make_unique<RunContext>();
  RunContext& context = *owned_context;
};

class NetworksBulletinsTest : protected HeldContext, public BulletinTest {
 protected:
  NetworksBulletinsTest() : BulletinTest(context.records) {}

  void SetUp() override {
    BulletinTest::SetUp();
    StatusConfig& config = context.config;
    config.networks_list_file = "VANTOLE.LUP";
    config.networks_list_enabled = true;
    config.system_name = system_name;
    context.records.clock = clock;
    context.style = style;
    context.records.progress_row = 2;
    context.scanner.log_start_date = log_start_date;
    context.scanner.current_date = period_end;
    add_to_run("GENERAL", 20, 3);
    add_to_run("RIME", 7, 7);
    sort_table(context.table);
  }

  // A conference of the run's table.
  void add_to_run(const std::string& name, int32_t month_count, int32_t today_count) {
    ConferenceTable& run_table = context.table;
    const int slot = find_or_add_conference(run_table, name);
    run_table.month_count[static_cast<size_t>(slot)] = month_count;
    run_table.today_count[static_cast<size_t>(slot)] = today_count;
  }
};

// The progress row shows the list file from column 35 and, at column 28,
// the number of conferences of the block being read, in yellow.
TEST_F(NetworksBulletinsTest, TheProgressRowNamesTheListAndCountsTheConferences) {
  write_file("VANTOLE.LUP", dos_lines({"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net", "GENERAL",
                                       "RIME", "NOSUCH"}));
  go_to(context.records.console, 1, 2);
  console_write(context.records.console, "  Working! Please Wait! " + std::string(40, 'x'));
  ASSERT_EQ(end_code([&] { write_networks_bulletins(context, Direction::kImport, 76); }), -1);
  draw_pending_number(context.records.console);
  expect_row(2, {{"  Working! Please Wait! xxx", 0x07},
                 {"2     ", kYellowAttr},
                 {" ", 0x07},
                 {"Networks List: ", kWhiteAttr},
                 {"VANTOLE.LUP", kLightRedAttr}});
  EXPECT_NE(read_file("NETIMP").find("@X0FRIME@X09"), std::string::npos);
  EXPECT_FALSE(exists("NETEXP"));
}

TEST_F(NetworksBulletinsTest, TheListIsReadFromItsStartAtEveryCall) {
  write_file("VANTOLE.LUP", dos_lines({"IMPORT:C:\\NETIMP", "EXPORT:C:\\NETEXP", "Net", "RIME"}));
  ASSERT_EQ(end_code([&] { write_networks_bulletins(context, Direction::kImport, 76); }), -1);
  ASSERT_EQ(end_code([&] { write_networks_bulletins(context, Direction::kExport, 76); }), -1);
  ASSERT_EQ(end_code([&] { write_networks_bulletins(context, Direction::kImport, 76); }), -1);
  EXPECT_NE(read_file("NETIMP").find("Import Status"), std::string::npos);
  EXPECT_NE(read_file("NETEXP").find("Export Status"), std::string::npos);
}

}  // namespace
