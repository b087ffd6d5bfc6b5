#include "common/range_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/mail_log.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kToday = "02-03-94";

const RangeScanSettings kSettings{19, kToday, "02-01-94"};

// A log of three days (the last one today), with names that differ only in
// case, names met first on the export side, long lines, LF-only lines and
// lines that are no area lines: `days` x `per_day` runs of the tosser.
std::string sample_log(int per_day) {
  const char* const dates[] = {"02-01-94", "02-02-94", kToday};
  const char* const names[] = {"GENERAL", "General", "HARDWARE", "OS2", "C_ECHO", "NETMAIL"};
  std::string log;
  int n = 0;
  for (const char* date : dates) {
    for (int run = 0; run < per_day; ++run, ++n) {
      const std::string stamp = std::string(date) + " 1" + std::to_string(n % 10) + ":07:40 ";
      log += stamp + "Tossing mail\r\n";
      log += stamp + "Area " + names[n % 6] + " ... " + std::to_string(n % 7) + " messages\r\n";
      log += stamp + "Area " + names[(n + 3) % 6] + " ... 2 message(s)\n";
      log += "  a line of no form at all " + std::string(n % 3 == 0 ? 300 : 3, 'x') + "\r\n";
      log +=
          stamp + "Area " + names[(n + 1) % 6] + ": " + std::to_string(n % 5) + " message(s)\r\n";
      if (n % 4 == 0)
        log += stamp + "Area NEWEXPORT" + std::to_string(n % 3) + ": 1 message(s)\r\n";
    }
  }
  return log;
}

class RangeScanTest : public testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("range-scan"); }
  void TearDown() override {
    if (fd >= 0)
      ::close(fd);
    fs::remove_all(dir);
  }

  void open_log(const std::string& bytes) {
    write_bytes(dir / "HALDO.LOG", bytes);
    fd = ::open((dir / "HALDO.LOG").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    size = static_cast<int64_t>(bytes.size());
  }

  // The whole log counted line by line by one counter: what the ranges,
  // however many, must give.
  BothDirections one_by_one(const std::string& bytes) {
    RangeCounter counter;
    start_counter(counter, kSettings);
    size_t at = 0;
    while (at < bytes.size()) {
      size_t lf = bytes.find('\n', at);
      std::string_view line(bytes.data() + at, lf - at);
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      count_both_directions(counter, line_buffer(line));
      at = lf + 1;
    }
    return counter_result(counter);
  }

  fs::path dir;
  int fd = -1;
  int64_t size = 0;
};

void expect_same(const BothDirections& expected, const BothDirections& actual) {
  ASSERT_EQ(expected.exact, actual.exact);
  EXPECT_EQ(expected.lines, actual.lines);
  EXPECT_EQ(expected.current_date, actual.current_date);
  EXPECT_EQ(expected.import_of_today, actual.import_of_today);
  EXPECT_EQ(expected.has_import_time, actual.has_import_time);
  EXPECT_EQ(expected.import_time_field, actual.import_time_field);
  for (size_t direction = 0; direction < 2; ++direction) {
    const auto& want = expected.tallies[direction];
    const auto& got = actual.tallies[direction];
    ASSERT_EQ(want.size(), got.size()) << "direction " << direction;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(want[i].name, got[i].name) << i;
      EXPECT_EQ(want[i].month_count, got[i].month_count) << want[i].name;
      EXPECT_EQ(want[i].today_count, got[i].today_count) << want[i].name;
    }
  }
}

// However the log is cut into ranges (one, a few, more ranges than it has
// lines), the merged result is the one a single reading gives: the same
// counts, the names in the order they first appear, the same last date and
// last import time.
TEST_F(RangeScanTest, AnyNumberOfRangesGivesTheResultOfOneReading) {
  const std::string log = sample_log(40);
  open_log(log);
  const BothDirections expected = one_by_one(log);
  ASSERT_TRUE(expected.exact);
  ASSERT_EQ(expected.tallies[0].size(), 6u) << expected.tallies[0][0].name;
  EXPECT_EQ(expected.tallies[0][0].name, "GENERAL");
  EXPECT_EQ(expected.tallies[0][1].name, "OS2");
  EXPECT_EQ(expected.tallies[1].size(), 9u);
  EXPECT_TRUE(expected.import_of_today);
  for (int threads : {1, 2, 3, 4, 7, 16, 64, 1000, 100000}) {
    SCOPED_TRACE(threads);
    expect_same(expected, scan_ranges(fd, 0, size, kSettings, threads));
  }
}

// Lines that run across the blocks a range is read in, lines longer than
// the room kept for them before a block and longer than a block: counted
// as one reading counts them, whatever the ranges.
TEST_F(RangeScanTest, LinesAcrossBlocksAndLongLines) {
  std::string log = sample_log(300);
  ASSERT_GT(log.size(), 4 * kBlockBytes);
  const auto insert_at = [&](double fraction, const std::string& line) {
    const size_t at =
        log.find('\n', static_cast<size_t>(static_cast<double>(log.size()) * fraction));
    log.insert(at + 1, line);
  };
  insert_at(0.2, "02-02-94 10:00:00 Area LONG ... 4 messages " + std::string(5000, 'y') + "\r\n");
  insert_at(0.4, "02-02-94 10:00:00 Area LONGER: 3 message(s)" + std::string(200000, 'z') + "\n");
  insert_at(0.6, std::string(70000, 'w') + "\r\n");
  insert_at(0.8, "02-02-94 10:00:00 Area " + std::string(190, 'N') + " ... 1 messages\r\n");
  open_log(log);
  const BothDirections expected = one_by_one(log);
  ASSERT_TRUE(expected.exact);
  for (int threads : {1, 2, 5}) {
    SCOPED_TRACE(threads);
    expect_same(expected, scan_ranges(fd, 0, size, kSettings, threads));
  }
}

// Counts `bytes` (whole lines) one by one, and block by block, as a range is
// read, with every vector pass the processor runs: each gives the same.
void expect_blocks_count_as_one_by_one(const std::string& bytes, const RangeScanSettings& setting) {
  RangeCounter one;
  start_counter(one, setting);
  for (size_t at = 0; at < bytes.size();) {
    const size_t lf = bytes.find('\n', at);
    std::string_view line(bytes.data() + at, lf - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    count_both_directions(one, line_buffer(line));
    at = lf + 1;
  }
  const BothDirections expected = counter_result(one);
  std::vector<char> block(kBlockBytes + kBlockSlack);
  for (const LineMarker& marker : line_markers()) {
    SCOPED_TRACE(marker.name);
    RangeCounter counter;
    start_counter(counter, setting);
    // The bytes after a block's last line end begin the next one.
    size_t carry = 0;
    bool exact = true;
    for (size_t at = 0; exact && at < bytes.size();) {
      const size_t taken = std::min(kBlockBytes - carry, bytes.size() - at);
      std::memcpy(block.data() + carry, bytes.data() + at, taken);
      at += taken;
      const BlockCount counted = count_block(counter, block.data(), carry + taken, marker);
      exact = counted.exact;
      carry += taken - counted.used;
      ASSERT_LT(carry, kBlockBytes);
      std::memmove(block.data(), block.data() + counted.used, carry);
    }
    EXPECT_EQ(exact, expected.exact);
    if (expected.exact)
      expect_same(expected, counter_result(counter));
  }
}

// Lines near the common shape, each one byte from it or from another
// reading: counted at once as one by one.
TEST_F(RangeScanTest, CountingBlocksGivesTheOneByOneCountOnLinesNearTheCommonShape) {
  const std::string stamp = "02-03-94 10:00:00 ";
  const std::vector<std::string> lines = {
      "Area GENERAL ... 12 messages",
      "Area GENERAL: 7 message(s)",
      "Area  ... 1 messages ... 2 messages",  // no name before the first separator
      "Area :x: 1 message",
      "Area :x5 messages",
      "Area A.B ... 3 messages",
      "Area A .. . ... 3 messages",
      "Area A ... 123456789 messages",
      "Area A ... 12345678 messages",
      "Area A ... 1 messag",
      "Area A ... 1message",
      "Area A:5 message",
      "Area A ... B: 5 messages",
      "Area A: B ... 5 messages",
      "Area A ...5 messages",
      "Area A ... 0 messages",
      "Area A ... 007 messages",
      "Area A ... +7 messages",
      "Area ABCDEFGHIJKLMNOPQRSTUVWXYZ ... 2 messages",
      "Area ABCDEFGHIJKLMNOPQRSTUVWXYZ: 2 messages",
      "Area ABCDEFGH ... 2 messages",
      "Area ABCDEFG ... 2 messages",
      "Area A ... 3 messages\r",
      "Area " + std::string(150, 'L') + " ... 4 messages",
      "Area " + std::string(180, 'L') + " ... 4 messages " + std::string(6, 'x'),
      "Area " + std::string(180, 'L') + " ... 4 messages " + std::string(7, 'x'),
      "Area",
      "Area ",
      "Area A",
      "Area A:",
      "Area A: ",
      "Area A ...",
  };
  std::string log = stamp + "Tossing mail\r\n";
  for (const std::string& line : lines) {
    log += stamp + line + "\r\n";
    log += "02-02-94 " + line + "\n";           // no time: "Area " elsewhere
    log += "02-03/94 10:00:00 " + line + "\n";  // not dated, but an area line
  }
  expect_blocks_count_as_one_by_one(log, kSettings);
  expect_blocks_count_as_one_by_one(log, {10, kToday, "02-01-94"});
}

// Counting a block at once gives what counting its lines one by one gives,
// with every vector pass the processor runs, on every input of the fuzz
// corpus (each cut before its first Ctrl-Z and after its last line end),
// for text columns that put "Area " where the inputs have it and where
// they do not.
TEST_F(RangeScanTest, CountingBlocksGivesTheOneByOneCountOnTheFuzzCorpus) {
  const RangeScanSettings settings[] = {
      {19, kToday, "02-01-94"}, {19, "01-05-94", "01-01-94"}, {16, kToday, "01-05-94"},
      {1, kToday, "02-01-94"},  {0, kToday, "02-01-94"},
  };
  const std::vector<CorpusInput> inputs = fuzz_corpus_inputs();
  for (const CorpusInput& input : inputs) {
    std::string bytes = input.bytes.substr(0, input.bytes.find('\x1a'));
    const size_t last_lf = bytes.rfind('\n');
    bytes = last_lf == std::string::npos ? "" : bytes.substr(0, last_lf + 1);
    for (const RangeScanSettings& setting : settings) {
      SCOPED_TRACE(input.path + " column " + std::to_string(setting.text_column) + " today " +
                   std::string(setting.today));
      expect_blocks_count_as_one_by_one(bytes, setting);
    }
  }
  EXPECT_GT(inputs.size(), 100u);
}

// What only the sequential scan settles, met in any range, makes the
// result not exact.
TEST_F(RangeScanTest, WhatOnlyTheSequentialScanSettlesIsHandedBack) {
  struct Case {
    const char* what;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"the month turns", "03-01-94 10:00:00 Tossing mail\r\n"},
      {"a Ctrl-Z",
       "02-02-94 10:00:00 Area GENERAL ... 1 mess\x1a"
       "age\r\n"},
      {"a count below zero", "02-02-94 10:00:00 Area GENERAL ... -1 messages\r\n"},
  };
  const std::string log = sample_log(30);
  const size_t middle = log.find("\r\n02-02-94") + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = log.substr(0, middle) + c.line + log.substr(middle);
    open_log(bytes);
    const RangeScanSettings settings{19, "03-05-94", "02-01-94"};
    for (int threads : {1, 4, 50})
      EXPECT_FALSE(scan_ranges(fd, 0, size, settings, threads).exact) << threads;
    ::close(fd);
    fd = -1;
  }
}

// A table that fills, counts past 32 bits: exact as read, but not fit for
// the table, so the sequential scan takes over.
TEST_F(RangeScanTest, ATableThatFillsOrACountPast32BitsDoesNotFit) {
  std::string many;
  for (int i = 0; i < 1000; ++i) {
    many += "02-02-94 10:00:00 Area IMP" + std::to_string(i) + " ... 1 messages\r\n";
    many += "02-02-94 10:00:00 Area EXP" + std::to_string(i) + ": 1 message(s)\r\n";
  }
  open_log(many);
  BothDirections result = scan_ranges(fd, 0, size, kSettings, 4);
  ASSERT_TRUE(result.exact);
  EXPECT_FALSE(fits_the_table(result));  // 2,000 names in all
  ::close(fd);

  std::string big;
  // A count text holds 8 digits at most: 25 of the largest pass 2^31.
  for (int i = 0; i < 25; ++i)
    big += "02-02-94 10:00:00 Area GENERAL ... 99999999 messages\r\n";
  open_log(big);
  result = scan_ranges(fd, 0, size, kSettings, 2);
  ASSERT_TRUE(result.exact);
  EXPECT_FALSE(fits_the_table(result));
  ::close(fd);

  open_log(sample_log(5));
  EXPECT_TRUE(fits_the_table(scan_ranges(fd, 0, size, kSettings, 3)));
}

// What the status program's bulletins show of two logs, each from its
// first dated line: a trimmed log must count as the log it replaces, its
// summary standing in for the old days. The same conferences with the same
// counts in both directions, in any order, the Export pass's table holding
// the Import pass's names; and the same last date.
TEST_F(RangeScanTest, CountsAlikeAsTheBulletinsShowThem) {
  using Lines = std::vector<std::string>;
  const Lines old_days = {
      "02-01-94 10:00:00 Tossing mail", "02-01-94 10:00:01 Area alpha ... 2 messages",
      "02-02-94 10:00:02 Area BETA ... 3 messages", "02-02-94 10:00:03 Area BETA: 5 message(s)",
      "02-02-94 10:00:04 Area GAMMA ... 0 messages"};
  const auto import_line = [](const std::string& name, int32_t total) {
    return import_summary_line("02-01-94", "10:00:00", name, total);
  };
  const auto export_line = [](const std::string& name, int32_t total,
                              const std::string& date = "02-02-94") {
    return export_summary_line(date, "10:00:00", name, total);
  };
  const std::string import_marker(kEndOfImportMarker);
  const std::string export_marker(kEndOfExportMarker);
  const Lines summary = {
      import_line("alpha", 2), import_line("BETA", 3), import_line("GAMMA", 0), import_marker,
      export_line("alpha", 0), export_line("BETA", 5), export_line("GAMMA", 0), export_marker};
  const Lines today = {"02-03-94 09:00:00 Tossing mail",
                       "02-03-94 09:00:01 Area alpha ... 1 messages"};
  const std::string joined_line =
      "02-01-94 10:00:01 Area Alpha ... 242 messages\r02-01-94 10:00:02 Area BETA: 5 message(s)";
  struct Case {
    const char* what;
    Lines old_lines;
    Lines new_lines;
    bool today_follows;
    bool alike;
  };
  const Case cases[] = {
      {"the summary of the old days", old_days, summary, true, true},
      {"a conference of no messages dropped",
       old_days,
       {summary[0], summary[1], summary[3], summary[4], summary[5], summary[7]},
       true,
       false},
      {"a total changed",
       old_days,
       {summary[0], import_line("BETA", 4), summary[2], summary[3], summary[4], summary[5],
        summary[6], summary[7]},
       true,
       false},
      // A line that ran into the next at a bare CR: its export name holds an
      // import line, which the Import pass reads in the summary as well.
      {"an export summary line that reads as imports",
       {"02-01-94 10:00:00 Tossing mail", joined_line},
       {import_line("Alpha", 242), import_marker, export_line("Alpha", 0),
        export_line("Alpha ... 242 messages\r0", 0), export_marker},
       true,
       false},
      // The period runs through the last date: today's where it follows.
      {"a summary dated otherwise, today's lines after it",
       old_days,
       {summary[0], summary[1], summary[2], summary[3], export_line("alpha", 0, "02-01-94"),
        export_line("BETA", 5, "02-01-94"), export_line("GAMMA", 0, "02-01-94"), summary[7]},
       true,
       true},
      {"the same at the end of the log",
       old_days,
       {summary[0], summary[1], summary[2], summary[3], export_line("alpha", 0, "02-01-94"),
        export_line("BETA", 5, "02-01-94"), export_line("GAMMA", 0, "02-01-94"), summary[7]},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines old_log = c.old_lines;
    Lines new_log = c.new_lines;
    if (c.today_follows) {
      old_log.insert(old_log.end(), today.begin(), today.end());
      new_log.insert(new_log.end(), today.begin(), today.end());
    }
    EXPECT_EQ(counts_alike(one_by_one(dos_lines(old_log)), one_by_one(dos_lines(new_log))),
              c.alike);
  }
}

}  // namespace
