#include "common/log_ranges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/break_flag.h"

#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

class LogRangesTest : public testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("log-ranges"); }
  void TearDown() override {
    if (fd >= 0)
      ::close(fd);
    fs::remove_all(dir);
  }

  void open_log(const std::string& bytes, int flags = O_RDONLY) {
    if (fd >= 0)
      ::close(fd);
    write_bytes(dir / "HALDO.LOG", bytes);
    fd = ::open((dir / "HALDO.LOG").c_str(), flags);
    ASSERT_GE(fd, 0);
    size = static_cast<int64_t>(bytes.size());
  }

  fs::path dir;
  int fd = -1;
  int64_t size = 0;
};

// Ten days of lines: dated ones, and lines of no form between them.
std::string some_log() {
  std::string log;
  for (int day = 1; day <= 10; ++day) {
    for (int run = 0; run < 10; ++run) {
      log += "02-0" + std::to_string(day % 10) + "-94 10:00:00 Area GENERAL ... 1 messages\r\n";
      log += "   a continuation line\r\n";
    }
  }
  return log;
}

// Each range begins with a dated line, and no two at the same place.
TEST_F(LogRangesTest, RangesBeginAtDatedLines) {
  const std::string log = some_log();
  open_log(log);
  for (int ranges : {2, 5, 50, 5000}) {
    const std::vector<int64_t> starts = range_starts(fd, 0, size, ranges);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), 0);
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t at = static_cast<size_t>(starts[i]);
      EXPECT_TRUE(at == 0 || log[at - 1] == '\n') << at;
      EXPECT_EQ(log[at + 2], '-') << at;
      if (i > 0) {
        EXPECT_LT(starts[i - 1], starts[i]);
      }
    }
    EXPECT_LE(starts.size(), static_cast<size_t>(ranges));
  }
}

// The last whole line ends at the last LF: a line still being written is
// left for the sequential reader.
TEST_F(LogRangesTest, TheLastWholeLineEndsAtTheLastLineEnd) {
  open_log("02-01-94 10:00:00 a\r\n02-01-94 10:00:01 b\r\n02-01-94 10:0");
  EXPECT_EQ(last_line_end(fd, 0, size), 42);
  EXPECT_EQ(last_line_end(fd, 42, size), 42);
  open_log(std::string(200000, 'x') + "\n" + std::string(100000, 'y'));
  EXPECT_EQ(last_line_end(fd, 0, size), 200001);
}

// The tallies of a later stretch go after the earlier ones' names, in
// their order, their counts added; past a full table the merge says so.
TEST(AddTallies, LaterNamesComeAfterInTheirOrder) {
  std::vector<ConferenceTally> into = {{"B", 1, 0}, {"A", 2, 1}};
  ASSERT_TRUE(add_tallies(into, {{"C", 5, 5}, {"A", 1, 1}, {"b", 1, 0}}));
  ASSERT_EQ(into.size(), 4u);
  EXPECT_EQ(into[0].name, "B");
  EXPECT_EQ(into[1].name, "A");
  EXPECT_EQ(into[1].month_count, 3);
  EXPECT_EQ(into[1].today_count, 2);
  EXPECT_EQ(into[2].name, "C");
  EXPECT_EQ(into[3].name, "b");

  std::vector<ConferenceTally> many;
  for (int i = 0; i < 1501; ++i)
    many.push_back({"N" + std::to_string(i), 1, 0});
  std::vector<ConferenceTally> full;
  EXPECT_TRUE(add_tallies(full, many));
  EXPECT_FALSE(add_tallies(full, {{"ONE MORE", 1, 0}}));
}

// A line as a range's reader hands it on: its bytes and where it begins.
using OffsetLine = std::pair<int64_t, std::string>;

// The lines of [begin, end) of `bytes` (begin the start of a line) cut to
// the line buffer, the way the line reader reads them.
std::vector<OffsetLine> lines_of(const std::string& bytes, size_t begin, size_t end) {
  std::vector<OffsetLine> lines;
  for (size_t at = begin; at < end;) {
    size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos)
      lf = bytes.size();
    std::string_view line(bytes.data() + at, lf - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.emplace_back(static_cast<int64_t>(at), std::string(line_buffer(line)));
    at = lf + 1;
  }
  return lines;
}

// Every line of the range goes to the counter once, in order, with where it
// begins, cut to the line buffer; a line that begins before the range's end
// is the range's even where it ends after it.
TEST_F(LogRangesTest, EveryLineOfARangeIsHandedOnOnceInOrder) {
  std::string log = some_log();
  log += "02-10-94 10:00:01 " + std::string(70000, 'L') + "\r\n";  // across a block
  log += "02-10-94 10:00:02 LF only\n";
  log += "02-10-94 10:00:03 the last line, without a line end";
  open_log(log);
  const size_t middle = log.find("02-05-94");
  const std::vector<std::pair<size_t, size_t>> ranges = {
      {0, log.size()}, {0, middle}, {middle, log.size()}, {middle, middle + 1}, {middle, middle}};
  for (const auto& [begin, end] : ranges) {
    SCOPED_TRACE(testing::Message() << begin << ".." << end);
    std::vector<OffsetLine> handed;
    const bool read = read_range_lines(fd, static_cast<int64_t>(begin), static_cast<int64_t>(end),
                                       [&](std::string_view line, int64_t offset) {
                                         handed.emplace_back(offset, std::string(line));
                                         return true;
                                       });
    EXPECT_TRUE(read);
    EXPECT_EQ(handed, lines_of(log, begin, end));
  }
}

// A counter that has seen enough ends the reading early, and the range
// still counts as read: the lines after it are the counter's to leave.
TEST_F(LogRangesTest, ACounterThatIsDoneEndsTheRange) {
  const std::string log = some_log();
  open_log(log);
  int handed = 0;
  EXPECT_TRUE(
      read_range_lines(fd, 0, size, [&](std::string_view, int64_t) { return ++handed < 7; }));
  EXPECT_EQ(handed, 7);
}

// A Ctrl-Z ends the range's data before the range ends: the lines before
// it are handed on, and the range is reported short (not exact).
TEST_F(LogRangesTest, ARangeThatEndsAtACtrlZIsNotExact) {
  const std::string before = "02-01-94 10:00:00 one\r\n02-01-94 10:00:01 two\r\n";
  const std::string log = before + "\x1a" + "02-01-94 10:00:02 three\r\n";
  open_log(log);
  std::vector<OffsetLine> handed;
  EXPECT_FALSE(read_range_lines(fd, 0, size, [&](std::string_view line, int64_t offset) {
    handed.emplace_back(offset, std::string(line));
    return true;
  }));
  EXPECT_EQ(handed, lines_of(before, 0, before.size()));
}

// A read that fails, at once or once the file has grown shorter than the
// range, reports the range short (not exact).
TEST_F(LogRangesTest, ARangeThatEndsAtAFailedReadIsNotExact) {
  const std::string log = some_log();
  open_log(log, O_WRONLY);  // every read fails
  int handed = 0;
  auto count = [&](std::string_view, int64_t) {
    ++handed;
    return true;
  };
  EXPECT_FALSE(read_range_lines(fd, 0, size, count));
  EXPECT_EQ(handed, 0);

  open_log(log);
  fs::resize_file(dir / "HALDO.LOG", static_cast<uintmax_t>(size / 2));
  handed = 0;
  EXPECT_FALSE(read_range_lines(fd, 0, size, count));
  EXPECT_GT(handed, 0);
  EXPECT_LT(handed, 200);
}

// Clears the break flag when it goes, whatever the test met.
struct BreakCleared {
  ~BreakCleared() { clear_user_break(); }
};

// A break stops the reading within kBreakCheckLines lines, and the range is
// then reported short (not exact).
TEST_F(LogRangesTest, ABreakStopsTheRangeWithinTheCheckedLines) {
  std::string log;
  for (int64_t i = 0; i < 5 * kBreakCheckLines; ++i)
    log += "02-01-94 10:00:00 Area GENERAL ... 1 messages\r\n";
  open_log(log);
  const BreakCleared cleared;
  for (int64_t at : {int64_t{0}, int64_t{1}, kBreakCheckLines - 1, kBreakCheckLines + 10}) {
    SCOPED_TRACE(at);
    clear_user_break();
    int64_t handed = 0;
    if (at == 0)
      request_user_break();
    const bool read = read_range_lines(fd, 0, size, [&](std::string_view, int64_t) {
      if (++handed == at)
        request_user_break();
      return true;
    });
    EXPECT_FALSE(read);
    EXPECT_LT(handed, at + kBreakCheckLines);
  }
}

// One counter per worker, made once and used for every range the worker
// takes; each range counted once, and the parts merged in log order.
struct CountingCounter {
  static inline std::atomic<int> made{0};
  CountingCounter() { ++made; }
  std::thread::id worker;  // the thread that counts with it
};

struct CountedRange {
  int64_t from = 0;
  int64_t to = 0;
  int64_t lines = 0;
};

TEST_F(LogRangesTest, EachWorkerCountsItsRangesWithACounterOfItsOwn) {
  std::string log;
  for (int i = 0; i < 40000; ++i)
    log += "02-0" + std::to_string(1 + i / 5000) + "-94 10:00:00 Area GENERAL ... 1 messages\r\n";
  open_log(log);
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    CountingCounter::made = 0;
    std::atomic<int> ranges{0};
    std::vector<CountedRange> merged;
    count_in_ranges<CountingCounter, CountedRange>(
        fd, 0, size, threads,
        [&](CountingCounter& counter, int64_t from, int64_t to) {
          if (counter.worker == std::thread::id())
            counter.worker = std::this_thread::get_id();
          EXPECT_EQ(counter.worker, std::this_thread::get_id());
          ++ranges;
          CountedRange part{from, to, 0};
          EXPECT_TRUE(read_range_lines(fd, from, to, [&](std::string_view, int64_t) {
            ++part.lines;
            return true;
          }));
          return part;
        },
        [&](CountedRange& part) {
          merged.push_back(part);
          return true;
        });
    EXPECT_LE(CountingCounter::made.load(), threads);
    if (threads > 1) {
      EXPECT_GT(ranges.load(), CountingCounter::made.load());  // a counter serves many ranges
    }
    EXPECT_EQ(static_cast<int>(merged.size()), ranges.load());
    int64_t at = 0;
    int64_t lines = 0;
    for (const CountedRange& part : merged) {
      EXPECT_EQ(part.from, at);
      at = part.to;
      lines += part.lines;
    }
    EXPECT_EQ(at, size);
    EXPECT_EQ(lines, 40000);
  }
}

}  // namespace
