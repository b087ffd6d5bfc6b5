// The manual pages pass mandoc's checks without a single warning, and
// man(1) shows them under the project's name and version, each pointing
// to the other programs.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "status/banner.h"
#include "support/commands.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

const char* const kPages[] = {"vantole.1", "pellidor.1", "lumivard.1"};

std::string page_path(const std::string& page) {
  return std::string(SOURCE_DIR) + "/doc/" + page;
}

TEST(ManualPages, PassMandocLintWithoutWarnings) {
  ASSERT_TRUE(have_command("mandoc")) << "mandoc is missing: run scripts/install-deps";
  for (const char* page : kPages) {
    const ProgramRun lint = run_shell("mandoc -T lint -W warning " + page_path(page), "/");
    EXPECT_EQ(lint.exit_code, 0) << page << "\n" << lint.output;
    EXPECT_EQ(lint.output, "") << page;
  }
}

// The page as man(1) shows it to a reader on an ASCII terminal 200 columns
// wide, without hyphenation or justification, so that a message breaks at
// most at a blank. The page is formatted from the source tree, whatever is
// installed; man runs with a home of its own, which it leaves as it was.
std::string rendered_page(const std::string& page) {
  const fs::path home = make_temp_dir("manual-page");
  RunOptions options;
  options.env = {{"HOME", home.string()},
                 {"LC_ALL", "C"},
                 {"MANPAGER", "cat"},
                 {"PAGER", "cat"},
                 {"MANWIDTH", "200"}};
  options.standard_error = StandardError::kCaptured;
  const ProgramRun man =
      run_program("/bin/sh", {"-c", "exec man --nh --nj -l " + page_path(page)}, home, options);
  std::error_code ignored;
  fs::remove_all(home, ignored);
  EXPECT_EQ(man.exit_code, 0) << page << "\n" << man.errors;
  EXPECT_EQ(man.errors, "") << page;
  return man.output;
}

// `text` with each run of white space made one blank and a word that a line
// end broke after its hyphen joined again, so that text compares as a
// reader reads it, wherever the lines break.
std::string normalised(std::string_view text) {
  std::string out;
  bool blank = false;
  bool line_end = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') {
      blank = true;
      line_end = line_end || c == '\n';
      continue;
    }
    const bool broken_word = line_end && out.size() >= 2 && out.back() == '-' &&
                             std::isalpha(static_cast<unsigned char>(out[out.size() - 2]));
    if (blank && !out.empty() && !broken_word)
      out += ' ';
    blank = false;
    line_end = false;
    out += c;
  }
  return out;
}

// The section `name` of a rendered page: its heading's line and every line
// up to the next heading (a line that begins in the first column).
std::string section(const std::string& rendered, const std::string& name) {
  const std::string heading = "\n" + name + "\n";
  const size_t start = rendered.find(heading);
  if (start == std::string::npos)
    return {};
  size_t end = start + heading.size();
  while (end < rendered.size()) {
    const size_t next = rendered.find('\n', end);
    if (next == std::string::npos || next + 1 == rendered.size())
      return rendered.substr(start);
    if (rendered[next + 1] != ' ' && rendered[next + 1] != '\n')
      return rendered.substr(start, next - start);
    end = next + 1;
  }
  return rendered.substr(start);
}

// The lines of a rendered page that are not empty.
std::vector<std::string> text_lines(const std::string& rendered) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < rendered.size()) {
    size_t end = rendered.find('\n', start);
    if (end == std::string::npos)
      end = rendered.size();
    if (rendered.find_first_not_of(' ', start) < end)
      lines.push_back(rendered.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The header names the manual's volume and no operating system of its own;
// the footer names the project and the version that the status program's
// banner and --version show.
TEST(ManualPages, HeaderAndFooterNameTheProjectAndItsVersion) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  const std::string project = "vantole " + std::string(kStatusVersion);
  for (const char* page : kPages) {
    const std::vector<std::string> lines = text_lines(rendered_page(page));
    ASSERT_GE(lines.size(), 2u) << page;
    EXPECT_NE(lines.front().find("General Commands Manual"), std::string::npos) << lines.front();
    EXPECT_EQ(lines.front().find("BSD"), std::string::npos) << lines.front();
    EXPECT_TRUE(lines.back().starts_with(project)) << lines.back();
    EXPECT_TRUE(lines.back().ends_with(project)) << lines.back();
  }
}

// Each page points to the other two programs.
TEST(ManualPages, SeeAlsoNamesTheOtherPrograms) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  for (const char* page : kPages) {
    const std::string see_also = normalised(section(rendered_page(page), "SEE ALSO"));
    ASSERT_FALSE(see_also.empty()) << page;
    for (const char* program : {"vantole", "pellidor", "lumivard"}) {
      if (std::string(page) != std::string(program) + ".1") {
        EXPECT_NE(see_also.find(std::string(program) + "(1)"), std::string::npos)
            << page << ": " << see_also;
      }
    }
  }
}

// The viewer obeys three cursor moves, each quoted on its own.
TEST(ManualPages, ViewerNamesTheCursorMovesItObeys) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  const std::string rendered = normalised(rendered_page("lumivard.1"));
  EXPECT_NE(rendered.find("within a line (\"C\", \"D\", \"G\") are obeyed"), std::string::npos);
}

}  // namespace
