#include "common/log_ranges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

  void open_log(const std::string& bytes) {
    if (fd >= 0)
      ::close(fd);
    write_bytes(dir / "HALDO.LOG", bytes);
    fd = ::open((dir / "HALDO.LOG").c_str(), O_RDONLY);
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

}  // namespace
