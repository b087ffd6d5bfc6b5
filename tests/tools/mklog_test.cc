// Runs build/mklog and checks the log it writes: the same bytes for the same
// seed, CR LF lines, dated lines and area lines in the log's columns, and
// the days that --from, --to and --size ask for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// exit_code stays -1 for a run that did not end by exiting.
struct MklogRun {
  int exit_code = -1;
  std::string out;  // standard output
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Digits only: an empty text, a sign or a blank is refused, so parse_area_line can pass what it
// accepts on to std::stol.
bool is_number(std::string_view text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (!is_digit(c))
      return false;
  }
  return true;
}

// The lines of a CR LF text, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  // A final CR LF adds no empty line: "a\r\nb\r\n" gives "a" and "b". A last line without a line
  // end is still returned. The views point into `text`, which must outlive them.
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos)
      end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// "-" in columns 3 and 6.
bool is_dated(std::string_view line) {
  return line.size() >= 6 && line[2] == '-' && line[5] == '-';
}

// Filled by parse_area_line, which may already have set import and name when it returns false; use
// the fields only after it returns true.
struct AreaLine {
  bool import = false;
  std::string name;
  long count = 0;
};

// Reads an area line by the log's rules, text column 19: "Area ", the name,
// then " ... " count (import) or ": " count (export), then " message",
// " messages" or " message(s)" and nothing after it. False when the text
// does not have that form.
bool parse_area_line(std::string_view line, AreaLine& area) {
  // Column 19 is index 18. The line must have at least 18 characters, or substr throws; callers
  // check the length first.
  std::string_view text = line.substr(18);
  if (!text.starts_with("Area "))
    return false;
  text.remove_prefix(5);
  // The import separator is tried first. "Area GENERAL ... 12 messages" gives the name "GENERAL"
  // and the rest "12 messages"; "Area GENERAL: 12 message(s)" has no " ... " and is split at its
  // first colon.
  size_t import_separator = text.find(" ... ");
  size_t colon = text.find(':');
  std::string_view rest;
  if (import_separator != std::string_view::npos && import_separator > 0) {
    area.import = true;
    area.name = text.substr(0, import_separator);
    rest = text.substr(import_separator + 5);
  } else if (colon != std::string_view::npos && colon > 0 && text.substr(colon, 2) == ": ") {
    area.import = false;
    area.name = text.substr(0, colon);
    rest = text.substr(colon + 2);
  } else {
    return false;
  }
  // A name holding either separator would make the split ambiguous: "A: B ... 3 messages" is
  // refused because the name would be "A: B".
  if (area.name.find(':') != std::string::npos || area.name.find(" ... ") != std::string::npos)
    return false;
  size_t space = rest.find(' ');
  if (space == std::string_view::npos || !is_number(rest.substr(0, space)))
    return false;
  // The suffix keeps its leading space and runs to the end of the line, so a second space or
  // trailing text fails the comparison.
  std::string_view suffix = rest.substr(space);
  if (suffix != " message" && suffix != " messages" && suffix != " message(s)")
    return false;
  // Imports may use all three endings, exports just this one.
  if (!area.import && suffix != " message(s)")
    return false;
  area.count = std::stol(std::string(rest.substr(0, space)));
  return true;
}

// Each test gets its own temporary directory, which holds the captured standard output and the
// files the test asks mklog to write.
class MklogTest : public testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("mklog"); }
  void TearDown() override { fs::remove_all(dir); }

  MklogRun run_mklog(const std::string& args) {
    fs::path out = dir / "stdout";
    // `args` reaches the shell unquoted so that it splits into words; a caller passing a path must
    // quote it itself, as the --output test does. Standard error is dropped, so `out` holds
    // standard output alone.
    std::string command =
        "'" + build_path("mklog") + "' " + args + " >'" + out.string() + "' 2>/dev/null";
    int status = std::system(command.c_str());
    MklogRun result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The next run truncates the same file, so the output is read into the result before
    // returning.
    result.out = read(out);
    return result;
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The dates of the log's dated lines in the order they first appear.
  static std::vector<std::string> days_of(const std::string& log) {
    std::vector<std::string> days;
    for (std::string_view line : lines_of(log)) {
      // Compares with the previous day only: a block of lines with one date gives one entry, and a
      // date that comes back later is listed again. The --size test relies on this to see the days
      // start over.
      if (is_dated(line) && (days.empty() || days.back() != line.substr(0, 8)))
        days.emplace_back(line.substr(0, 8));
    }
    return days;
  }

  fs::path dir;
};

TEST_F(MklogTest, SameSeedGivesTheSameBytes) {
  const std::string args = "--from 03-01-94 --to 03-04-94 --conferences 60 --seed 42";
  MklogRun first = run_mklog(args);
  MklogRun second = run_mklog(args);
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_EQ(second.exit_code, 0);
  // Without a minimum size, two empty logs would pass as equal.
  ASSERT_GT(first.out.size(), 10000u);
  // Compared inside EXPECT_TRUE so that a failure does not print both logs in full.
  EXPECT_TRUE(first.out == second.out);

  // --output writes the same bytes as standard output.
  fs::path file = dir / "HALDO.LOG";
  ASSERT_EQ(run_mklog(args + " --output '" + file.string() + "'").exit_code, 0);
  EXPECT_TRUE(read(file) == first.out);

  EXPECT_FALSE(run_mklog("--from 03-01-94 --to 03-04-94 --conferences 60 --seed 43").out ==
               first.out);
}

TEST_F(MklogTest, EveryLineEndsInCrLf) {
  MklogRun log = run_mklog("--from 05-01-94 --to 05-03-94 --seed 5");
  ASSERT_EQ(log.exit_code, 0);
  // Also fails on an empty log, which the loop below would pass.
  ASSERT_TRUE(log.out.ends_with("\r\n"));
  for (size_t i = 0; i < log.out.size(); ++i) {
    if (log.out[i] == '\n') {
      ASSERT_TRUE(i > 0 && log.out[i - 1] == '\r') << "bare LF at byte " << i;
    }
    if (log.out[i] == '\r') {
      ASSERT_TRUE(i + 1 < log.out.size() && log.out[i + 1] == '\n') << "bare CR at byte " << i;
    }
    // 0x1a is Ctrl-Z, the DOS end-of-file character, which must not appear anywhere in the log.
    ASSERT_NE(log.out[i], '\x1a');
  }
}

TEST_F(MklogTest, LinesFollowTheLogColumns) {
  MklogRun log = run_mklog("--from 07-01-94 --to 07-10-94 --conferences 200 --seed 9");
  ASSERT_EQ(log.exit_code, 0);
  std::vector<std::string_view> lines = lines_of(log.out);
  ASSERT_FALSE(lines.empty());

  // The first line is dated, and its text column (after the first space at
  // or after column 10) is 19.
  ASSERT_TRUE(is_dated(lines[0]));
  // Index 9 is column 10. The space after the time is at index 17; adding 1 makes it a column and
  // 1 more steps past the space, giving 19.
  EXPECT_EQ(lines[0].find(' ', 9) + 2, 19u);

  // Counted over the whole log and checked after the loop, so that the checks on area lines cannot
  // pass merely because a form never occurred.
  int imports = 0, exports = 0, long_names = 0, singular = 0, plural = 0, either = 0;
  std::set<std::string> names;
  std::string previous_time;
  std::string previous_date;
  for (std::string_view line : lines) {
    ASSERT_LT(line.size(), 200u) << line;
    if (line.empty())
      continue;
    ASSERT_TRUE(is_dated(line)) << line;
    ASSERT_GE(line.size(), 19u) << line;
    // MM-DD-YY HH:MM:SS, then the text from column 19.
    std::string_view date = line.substr(0, 8), time = line.substr(9, 8);
    // MM-DD-YY and HH:MM:SS both have their separators at indexes 2 and 5, so one list of digit
    // positions serves both.
    for (size_t at : {0, 1, 3, 4, 6, 7}) {
      ASSERT_TRUE(is_digit(date[at]) && is_digit(time[at])) << line;
    }
    ASSERT_EQ(line[8], ' ') << line;
    ASSERT_EQ(time[2], ':') << line;
    ASSERT_EQ(time[5], ':') << line;
    ASSERT_EQ(line[17], ' ') << line;
    ASSERT_LE(std::stoi(std::string(time.substr(0, 2))), 23) << line;
    ASSERT_LE(std::stoi(std::string(time.substr(3, 2))), 59) << line;
    ASSERT_LE(std::stoi(std::string(time.substr(6, 2))), 59) << line;
    // Within a day the clock never goes back.
    if (date == previous_date) {
      // Fixed-width, zero-padded times sort as text in clock order; equal times are allowed.
      ASSERT_GE(std::string(time), previous_time) << line;
    }
    previous_date = date;
    previous_time = time;

    if (line.substr(18, 5) != "Area ")
      continue;
    AreaLine area;
    ASSERT_TRUE(parse_area_line(line, area)) << line;
    EXPECT_GE(area.name.size(), 1u);
    EXPECT_LE(area.name.size(), 30u) << line;
    EXPECT_NE(area.name.front(), ' ') << line;
    EXPECT_NE(area.name.back(), ' ') << line;
    EXPECT_GE(area.count, 1) << line;
    (area.import ? imports : exports)++;
    if (area.name.size() > 24)
      ++long_names;
    // parse_area_line has accepted the line, so one of three endings is certain and the last
    // branch can only be " message".
    if (line.ends_with(" message(s)"))
      ++either;
    else if (line.ends_with(" messages"))
      ++plural;
    else
      ++singular;
    names.insert(area.name);
  }
  EXPECT_GT(imports, 100);
  EXPECT_GT(exports, 20);
  EXPECT_GT(long_names, 0) << "no names of 25 to 30 characters";
  EXPECT_GT(singular, 0);
  EXPECT_GT(plural, 0);
  EXPECT_GT(either, 0);
  // The upper bound is the --conferences value given above; the lower one makes sure that the log
  // draws on many of them.
  EXPECT_LE(names.size(), 200u);
  EXPECT_GT(names.size(), 100u);
}

TEST_F(MklogTest, DatesRunFromFromToTo) {
  struct Case {
    std::string args;
    std::vector<std::string> days;
  } cases[] = {
      {"--from 01-05-94", {"01-05-94"}},  // without --to: the one day
      {"--from 01-30-94 --to 02-02-94", {"01-30-94", "01-31-94", "02-01-94", "02-02-94"}},
      {"--from 12-31-93 --to 01-01-94", {"12-31-93", "01-01-94"}},
      {"--from 02-28-24 --to 03-01-24", {"02-28-24", "02-29-24", "03-01-24"}},  // 2024: leap year
      {"--from 02-28-23 --to 03-01-23", {"02-28-23", "03-01-23"}},
      {"--from=04-30-94 --to=05-01-94", {"04-30-94", "05-01-94"}},
  };
  for (const Case& c : cases) {
    MklogRun log = run_mklog(c.args + " --seed 3");
    ASSERT_EQ(log.exit_code, 0) << c.args;
    // Exact equality means that each day in the range has at least one dated line and that no day
    // outside it appears.
    EXPECT_EQ(days_of(log.out), c.days) << c.args;
  }
}

TEST_F(MklogTest, UntilEndsTheLastDayAtThatTime) {
  MklogRun log = run_mklog("--from 03-01-94 --to 03-02-94 --until 09:30 --seed 6");
  ASSERT_EQ(log.exit_code, 0);
  std::string latest_first_day, latest_last_day;
  for (std::string_view line : lines_of(log.out)) {
    if (!is_dated(line))
      continue;
    std::string time(line.substr(9, 8));
    std::string& latest = line.starts_with("03-01-94") ? latest_first_day : latest_last_day;
    // The strings start empty, which sorts before any time, so the first line of each day sets the
    // value.
    latest = std::max(latest, time);
  }
  EXPECT_GT(latest_first_day, "09:31:00");  // the earlier day runs on to the evening
  EXPECT_FALSE(latest_last_day.empty());
  // The minute given to --until counts in full: 09:30:59 is still allowed, 09:31:00 is not.
  EXPECT_LE(latest_last_day, "09:30:59");
}

TEST_F(MklogTest, SizeStopsAtTheLineThatReachesItAndStaysInTheMonth) {
  const size_t size = 300000;
  MklogRun log =
      run_mklog("--from 01-25-94 --to 01-26-94 --size " + std::to_string(size) + " --seed 4");
  ASSERT_EQ(log.exit_code, 0);
  ASSERT_GE(log.out.size(), size);
  ASSERT_TRUE(log.out.ends_with("\r\n"));
  // The last line is the first to reach the size.
  size_t before_last = log.out.rfind("\r\n", log.out.size() - 3);
  ASSERT_NE(before_last, std::string::npos);
  EXPECT_LT(before_last + 2, size);

  // --size replaces --to: the days go on to the 31st, then start again at
  // the 25th, always in January.
  std::vector<std::string> days = days_of(log.out);
  // The 25th to the 31st are 7 days, so more than 8 entries prove that the days started over:
  // entry 6 is the 31st, entry 7 the 25th again.
  ASSERT_GT(days.size(), 8u);
  std::vector<std::string> expected;
  for (size_t i = 0; i < days.size(); ++i)
    expected.push_back("01-" + std::to_string(25 + i % 7) + "-94");
  EXPECT_EQ(days, expected);
}

TEST_F(MklogTest, ConferencesOptionBoundsTheDistinctNames) {
  struct Case {
    int conferences;
    int days;
    size_t at_least;  // distinct names in their first 24 characters
  } cases[] = {{3, 5, 3}, {40, 10, 35}, {5000, 3, 1502}};
  for (const Case& c : cases) {
    // Dates need two digits: 3 becomes "03", 10 stays "10".
    std::string last_day = (c.days < 10 ? "0" : "") + std::to_string(c.days);
    MklogRun log = run_mklog("--from 06-01-94 --to 06-" + last_day + "-94 --conferences " +
                             std::to_string(c.conferences) + " --seed 11");
    ASSERT_EQ(log.exit_code, 0);
    std::set<std::string> names;
    for (std::string_view line : lines_of(log.out)) {
      AreaLine area;
      // The length check comes first because parse_area_line takes the text from index 18.
      if (line.size() > 18 && parse_area_line(line, area))
        names.insert(area.name.substr(0, 24));
    }
    EXPECT_LE(names.size(), static_cast<size_t>(c.conferences));
    EXPECT_GE(names.size(), c.at_least) << c.conferences << " conferences";
  }
}

TEST_F(MklogTest, BadOptionsAreRefusedAndHelpIsShown) {
  // Covers impossible and badly written dates and times, a reversed range, numbers out of range, a
  // missing value and unknown arguments. 5001 conferences is just past the 5000 that the test
  // above runs with.
  for (const char* args :
       {"--from 13-01-94", "--from 02-30-94", "--from 1-5-94", "--from 01-02-94 --to 01-01-94",
        "--conferences 0", "--conferences 5001", "--runs-per-day 0", "--size 0", "--size 12x",
        "--seed", "--bogus", "extra", "--until 24:00", "--until 9:30"}) {
    MklogRun result = run_mklog(args);
    EXPECT_NE(result.exit_code, 0) << args;
    // A refused run must leave standard output empty, so that no partial log is taken for a real
    // one.
    EXPECT_EQ(result.out, "") << args;
  }
  MklogRun help = run_mklog("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: mklog"), std::string::npos);
  EXPECT_NE(help.out.find("--size BYTES"), std::string::npos);
}

}  // namespace
