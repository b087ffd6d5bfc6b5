// A board's history in the viewer: three months archived as the rollover
// archives them (VTmmddyy.ZIP with the month's log and its three
// bulletins), listed by month and shown one month at a time on the
// terminal, and all on one page above the current bulletins, read from
// the archives where they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/zip_archive.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

std::string viewer() {
  return build_path("lumivard");
}

struct Archive {
  const char* name;
  const char* month;  // the month it holds, in words
};

// Made on the first day of the month after the one each holds, given to
// the viewer out of their order.
constexpr Archive kArchives[] = {
    {"VT010127.ZIP", "Dec 2026"},
    {"VT120126.ZIP", "Nov 2026"},
    {"VT020127.ZIP", "Jan 2027"},
};

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(entry.path().lexically_relative(dir).string());
  return names;
}

class ViewerHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("viewer-history");
    // Each month's bulletins: the fixtures, the Import bulletin with a
    // last row that names its month.
    for (const Archive& archive : kArchives) {
      const fs::path month = dir / "months" / archive.name;
      fs::create_directories(month);
      write_bytes(month / "HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
      write_bytes(month / "BLT1", read_bytes(fixture_path("e2e/PCB/BLT1")) + "@X0EBulletins of " +
                                      archive.month + "\r\n");
      write_bytes(month / "BLT2", read_bytes(fixture_path("e2e/ANSI/BLT2")));
      write_bytes(month / "BLT3", read_bytes(fixture_path("e2e/ASCII2/BLT3")));
      for (const char* file : {"HALDO.LOG", "BLT1", "BLT2", "BLT3"}) {
        const Result<ZipAddition> added =
            add_to_zip((dir / archive.name).string(), (month / file).string(), file);
        ASSERT_TRUE(added.ok()) << archive.name << " " << file;
      }
    }
    write_bytes(dir / "FIDONET.TOT", read_bytes(fixture_path("e2e/rollover/FIDONET.TOT")));
    for (const char* file : {"BLT1", "BLT2", "BLT3"})
      write_bytes(dir / file, read_bytes(fixture_path(std::string("e2e/PCB2/") + file)));
  }
  void TearDown() override {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  std::vector<std::string> archives() const {
    std::vector<std::string> names;
    for (const Archive& archive : kArchives)
      names.push_back(archive.name);
    return names;
  }
  fs::path dir;
};

// The terminal lists the months in their order; --month shows one month's
// three bulletins, the log left out, as the files themselves show.
TEST_F(ViewerHistory, TheTerminalListsTheMonthsAndShowsOne) {
  const std::set<std::string> before = names_in(dir);
  const ProgramRun list = run_program(viewer(), archives(), dir);
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.output,
            "Archived months:\n"
            "  11-26  Nov 2026  VT120126.ZIP\n"
            "  12-26  Dec 2026  VT010127.ZIP\n"
            "  01-27  Jan 2027  VT020127.ZIP\n");

  std::vector<std::string> args = {"--month", "12-26"};
  for (const std::string& name : archives())
    args.push_back(name);
  const ProgramRun month = run_program(viewer(), args, dir);
  EXPECT_EQ(month.exit_code, 0);
  const ProgramRun files =
      run_program(viewer(), {"BLT1", "BLT2", "BLT3"}, dir / "months" / "VT010127.ZIP");
  EXPECT_EQ(month.output, files.output);
  EXPECT_NE(month.output.find("Bulletins of Dec 2026\n"), std::string::npos);

  RunOptions errors;
  errors.standard_error = StandardError::kCaptured;
  const ProgramRun missing =
      run_program(viewer(), {"--month", "05-26", "VT010127.ZIP"}, dir, errors);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors, "lumivard: no archive holds the month 05-26\n");
  EXPECT_EQ(names_in(dir), before) << "nothing unpacked to the disk";
}

// The page: the totals chart and the archived months above the current
// bulletins, each month opening its own three bulletins.
TEST_F(ViewerHistory, ThePageOpensEveryMonth) {
  const std::set<std::string> before = names_in(dir);
  std::vector<std::string> args = {"--html", "BLT1", "BLT2", "BLT3", "FIDONET.TOT"};
  for (const std::string& name : archives())
    args.push_back(name);
  const ProgramRun run = run_program(viewer(), args, dir);
  ASSERT_EQ(run.exit_code, 0);
  const std::string& page = run.output;
  EXPECT_NE(page.find("<title>The Lantern Room BBS bulletins</title>"), std::string::npos);
  const size_t history = page.find("<div class=\"history\">");
  const size_t chart = page.find("<svg class=\"chart wide\"");
  const size_t months = page.find("<h2>Archived months</h2>");
  const size_t history_end = page.find("</div>", months);
  ASSERT_NE(history, std::string::npos);
  EXPECT_LT(history, chart);
  EXPECT_LT(chart, months);
  size_t at = months;
  for (const char* month : {"Nov 2026", "Dec 2026", "Jan 2027"}) {
    SCOPED_TRACE(month);
    const size_t open = page.find(std::string("<summary>") + month + "</summary>", at);
    ASSERT_NE(open, std::string::npos);
    const size_t close = page.find("</details>", open);
    const std::string inside = page.substr(open, close - open);
    EXPECT_NE(inside.find(std::string("Bulletins of ") + month), std::string::npos);
    size_t sections = 0;
    for (size_t s = inside.find("<section"); s != std::string::npos;
         s = inside.find("<section", s + 1))
      ++sections;
    EXPECT_EQ(sections, 3u) << "the three bulletins, not the log";
    EXPECT_EQ(inside.find("HALDO LOG FILE"), std::string::npos);
    at = close;
  }
  EXPECT_LT(at, history_end);
  // The current bulletins after the history, in their order.
  const size_t current = page.find("Rime Network Mail Import Status", history_end);
  EXPECT_NE(current, std::string::npos);
  EXPECT_LT(current, page.find("Rime Network Mail Export Status", history_end));
  EXPECT_EQ(page.find("Bulletins of", history_end), std::string::npos);
  EXPECT_EQ(names_in(dir), before) << "nothing unpacked to the disk";
}

// A file named like an archive that is none: named on standard error, the
// others still shown.
TEST_F(ViewerHistory, AnArchiveThatIsNone) {
  write_bytes(dir / "VT030127.ZIP", "not an archive\r\n");
  RunOptions errors;
  errors.standard_error = StandardError::kCaptured;
  const ProgramRun run =
      run_program(viewer(), {"--month", "02-27", "BLT1", "VT030127.ZIP"}, dir, errors);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, "lumivard: VT030127.ZIP: not a readable ZIP archive\n");
  EXPECT_EQ(run.output, run_program(viewer(), {"BLT1"}, dir).output);

  // Listed, it and a missing one are named; the others are listed.
  const ProgramRun list =
      run_program(viewer(), {"VT030127.ZIP", "VT010127.ZIP", "VT040127.ZIP"}, dir, errors);
  EXPECT_EQ(list.exit_code, 1);
  EXPECT_EQ(list.output, "Archived months:\n  12-26  Dec 2026  VT010127.ZIP\n");
  EXPECT_EQ(list.errors,
            "lumivard: VT030127.ZIP: not a readable ZIP archive\n"
            "lumivard: VT040127.ZIP: No such file or directory\n");
}

}  // namespace
