// What the bulletin writers are given in a run: the MetroNet network of the
// Lighthouse Cove board on Thursday 12-21-95 at 07:45p, a log period from
// 12-01-95 to 12-21-95, PCB in the bright tone. Helpers fill the conference
// table and read back what a writer wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "status/bulletins/style.h"
#include "status/bulletins/table_layout.h"
#include "status/log/conference_table.h"
#include "support/paths.h"
#include "support/records_fixture.h"

class BulletinTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    use_format(DisplayFormat::kPcb, true);
  }

  void use_format(DisplayFormat format, bool bright) { style = display_style(format, bright); }

  // The heading and totals of a table bulletin of the pass `direction`.
  TableBulletinText table_text(Direction direction = Direction::kImport) const {
    return {system_name, network_name, direction, clock, log_start_date, period_end};
  }

  void add_conference(const std::string& name, int32_t month_count, int32_t today_count) {
    const int slot = find_or_add_conference(table, name);
    ASSERT_GT(slot, 0) << name;
    table.month_count[slot] = month_count;
    table.today_count[slot] = today_count;
  }

  // What `body` writes through a fresh writer.
  template <typename Body>
  std::string written(Body body) {
    TextWriter out;
    EXPECT_TRUE(create_writer(out, (dir / "written.txt").string()).ok());
    body(out);
    close_writer(out);
    return read_file("written.txt");
  }

  static std::string expected_fixture(const std::string& name) {
    std::ifstream in(fixture_path("bulletins/" + name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The lines of a DOS text, without their CR LF; a last line without one
  // is reported as a failure.
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "last line has no CR LF";
        lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  std::string system_name = "Lighthouse Cove";
  std::string network_name = "MetroNet";
  std::string log_start_date = "12-01-95";
  std::string period_end = "12-21-95";
  RunClock clock{"12-21-95", "Thursday", "07:45p"};
  BulletinStyle style;
  // The table is large; keep it off the stack.
  std::unique_ptr<ConferenceTable> owned_table = std::make_unique<ConferenceTable>();
  ConferenceTable& table = *owned_table;
};
