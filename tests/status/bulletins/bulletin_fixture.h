// A status run's context for the bulletin writers: the MetroNet network of
// the Lighthouse Cove board on Thursday 12-21-95 at 07:45p, a log period from
// 12-01-95 to 12-21-95, PCB in the bright tone, and the bulletins on drive C:
// (the test directory). Helpers fill the conference table and read back what
// a writer wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "status/bulletins/style.h"
#include "status/log/conference_table.h"
#include "support/paths.h"
#include "support/run_context_fixture.h"

class BulletinTest : public RunContextTest {
 protected:
  void SetUp() override {
    RunContextTest::SetUp();
    StatusConfig& config = context->config;
    config.system_name = "Lighthouse Cove";
    config.network_name = "MetroNet";
    config.import_bulletin_path = "C:\\BLT1";
    config.export_bulletin_path = "C:\\BLT2";
    config.last_import_bulletin_path = "C:\\BLT3";
    config.import_bulletin_name = "BLT1";
    config.export_bulletin_name = "BLT2";
    config.last_import_bulletin_name = "BLT3";
    context->clock.run_date = "12-21-95";
    context->clock.run_weekday = "Thursday";
    context->clock.run_time = "07:45p";
    context->scanner.log_start_date = "12-01-95";
    context->scanner.current_date = "12-21-95";
    context->direction = "Import";
    context->current_bulletin_path = config.import_bulletin_path;
    use_format("PCB", true);
  }

  // Sets the configured format and tone and sets the style up for them.
  void use_format(const std::string& format, bool bright) {
    context->config.format_keyword = format;
    context->config.bright_tone = bright;
    set_up_display_format(context->style, context->config);
  }

  void add_conference(const std::string& name, int32_t month_count, int32_t today_count) {
    const int slot = find_or_add_conference(context->table, name);
    ASSERT_GT(slot, 0) << name;
    context->table.month_count[slot] = month_count;
    context->table.today_count[slot] = today_count;
  }

  // What `body` writes through a fresh writer.
  template <typename Body>
  std::string written(Body body) {
    TextWriter out;
    EXPECT_EQ(create_writer(out, (dir / "written.txt").string()), 0);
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
};
