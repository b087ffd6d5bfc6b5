// The manual pages pass mandoc's checks without a single warning, and say
// what the programs do: man(1) shows them under the project's name and
// version, each points to the other programs, each names the environment
// its program reads and the files it writes, and every message a page
// quotes is the text its program writes, word for word.
#include <gtest/gtest.h>

#include <algorithm>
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

// Whether the quote at `at` separates the digits of a number (999'999,
// 0xFF'FF) rather than beginning a character literal.
bool in_number(std::string_view source, size_t at) {
  size_t start = at;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(source[start - 1])) ||
                       source[start - 1] == '_' || source[start - 1] == '\''))
    --start;
  return start < at && std::isdigit(static_cast<unsigned char>(source[start]));
}

// The string literals of a C++ source file, decoded, each run of adjacent
// literals ("a" "b", on one line or several) joined into one as the
// compiler joins them. Comments and character literals are passed over.
std::vector<std::string> string_literals(std::string_view source) {
  std::vector<std::string> literals;
  bool joins = false;  // only blanks and comments since the last literal
  size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (source.substr(i, 2) == "//") {
      i = std::min(source.find('\n', i), source.size());
    } else if (source.substr(i, 2) == "/*") {
      i = std::min(source.find("*/", i + 2), source.size() - 2) + 2;
    } else if (c == '\'' && in_number(source, i)) {
      ++i;  // a digit separator: 999'999
    } else if (c == '\'') {
      joins = false;
      for (++i; i < source.size() && source[i] != '\''; ++i) {
        if (source[i] == '\\')
          ++i;
      }
      ++i;
    } else if (c == '"') {
      std::string literal;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] != '\\') {
          literal += source[i];
          continue;
        }
        ++i;
        if (i == source.size())
          break;
        switch (source[i]) {
          case 'n':
            literal += '\n';
            break;
          case 't':
            literal += '\t';
            break;
          case 'r':
            literal += '\r';
            break;
          default:
            literal += source[i];
        }
      }
      ++i;
      if (joins && !literals.empty())
        literals.back() += literal;
      else
        literals.push_back(literal);
      joins = true;
    } else {
      if (c != ' ' && c != '\t' && c != '\n')
        joins = false;
      ++i;
    }
  }
  return literals;
}

TEST(ManualPages, StringLiteralsAreReadAsTheCompilerJoinsThem) {
  const std::string source =
      "// \"not this\"\n"
      "f(\"a \\\"b\\\" \" /* \"nor this\" */ \"c\",\n"
      "  '\"', 1'000, \"d\\\\\"\n"
      "  \"e\");\n";
  EXPECT_EQ(string_literals(source), (std::vector<std::string>{"a \"b\" c", "d\\e"}));
}

std::string source_text(const std::string& file) {
  return read_bytes(std::string(SOURCE_DIR) + "/" + file);
}

// A piece of a message: text the code writes as it is, or a value it fills
// in, for which the page writes a word of its own (a placeholder or an
// example).
struct Piece {
  bool literal = true;
  std::string text;
};
Piece text(std::string words) {
  return {true, std::move(words)};
}
Piece value(std::string word) {
  return {false, std::move(word)};
}

// A message a program writes, into its error file or on standard error,
// the page that quotes it and the source file whose string literals write
// it.
struct Message {
  std::string page;
  std::string source;
  std::vector<Piece> pieces;
};

std::string page_text_of(const Message& message) {
  std::string text;
  for (const Piece& piece : message.pieces)
    text += piece.text;
  return text;
}

const std::vector<Message>& messages() {
  static const std::vector<Message> all = {
      // The status program's records in VANTOLE.ERR, and the lines of every
      // record.
      {"vantole.1",
       "src/status/run_records.cc",
       {text("Error on: "), value("12-15-26"), text(" - "), value("10:42p")}},
      {"vantole.1", "src/status/run_records.cc", {text("Network Name Unknown!")}},
      {"vantole.1",
       "src/status/run_records.cc",
       {text("Command Line: VANTOLE "), value("VANTOLE.CFG")}},
      {"vantole.1",
       "src/status/run_records.cc",
       {text("Vital! Check contents of "), value("VANTOLE.CFG"), text(" for valid entries!")}},
      {"vantole.1",
       "src/status/run_records.cc",
       {text("File not found: "), value("VANTOLE.CFG"),
        text("! Is this a valid configuration file?")}},
      {"vantole.1",
       "src/status/run_records.cc",
       {text("No configuration file used, example: VANTOLE VANTOLE.CFG")}},
      {"vantole.1", "src/status/run_records.cc", {text("USE NO SPACES in IMPORT:/EXPORT: lines!")}},
      {"vantole.1",
       "src/status/run_records.cc",
       {text("CFG: "), value("VANTOLE.CFG"), text(" Log: "), value("HALDO.LOG")}},
      {"vantole.1", "src/status/run_records.cc", {text("Command line/configuration option error")}},
      {"vantole.1",
       "src/status/config.cc",
       {text("NetIndex not found in "), value("configuration")}},
      {"vantole.1",
       "src/status/config.cc",
       {text("VANTOLE.EXE not in current DIR, PATH or Environment")}},
      {"vantole.1", "src/status/board_lock.cc", {value("log"), text(" is in use by another run")}},
      {"vantole.1", "src/status/board_lock.cc", {text("Unable to lock "), value("directory")}},
      {"vantole.1",
       "src/status/bulletin_paths.cc",
       {value("bulletin"), text(" would overwrite "), value("file")}},
      {"vantole.1", "src/status/driver.cc", {text("Unable to locate "), value("log")}},
      {"vantole.1", "src/status/driver.cc", {text("Conference count was zero")}},
      {"vantole.1",
       "src/status/driver.cc",
       {value("BLT1"), text(" or "), value("BLT2"),
        text(" not found. No Monthly Total bulletin update")}},
      {"vantole.1", "src/status/driver.cc", {text("Unable to open "), value("file")}},
      {"vantole.1", "src/status/driver.cc", {text("Error opening "), value("bulletin")}},
      {"vantole.1",
       "src/status/bulletins/networks_bulletins.cc",
       {text("Unable to open "), value("file")}},
      {"vantole.1",
       "src/status/bulletins/networks_bulletins.cc",
       {text("More than 500 conferences for "), value("line")}},
      {"vantole.1",
       "src/status/log/scanner.cc",
       {text("Error in "), value("log"), text(", starting date not found")}},
      {"vantole.1",
       "src/status/log/scanner.cc",
       {text("Drive space of "), value("n"), text(" = "), value("bytes"),
        text(", log not archived")}},
      {"vantole.1",
       "src/status/log/rollover.cc",
       {text("Unable to perform archive procedure on "), value("log")}},
      {"vantole.1",
       "src/status/log/rollover.cc",
       {text("Problem with archive procedure on Bulletins")}},
      {"vantole.1", "src/status/log/rollover.cc", {text("Old log kept as "), value("name")}},
      {"vantole.1",
       "src/status/log/rollover.cc",
       {text("Unable to keep the old log as "), value("name")}},
      {"vantole.1",
       "src/common/error_log.cc",
       {text("Termination Error: "), value("12-15-26"), text(" - "), value("10:42p")}},
      {"vantole.1", "src/common/error_log.cc", {text("Program Error: "), value("101")}},
      {"vantole.1", "src/common/error_log.cc", {text("User Termination")}},

      // The clean-up program's records in PELLIDOR.ERR.
      {"pellidor.1",
       "src/cleanup/run_records.cc",
       {value("Error in HALDO.LOG, starting date not found"), text(": "), value("08-15-95"),
        text(" - "), value("14:03:22")}},
      {"pellidor.1",
       "src/cleanup/run_records.cc",
       {text("Command Line: PELLIDOR "), value("HALDO.LOG")}},
      {"pellidor.1",
       "src/cleanup/run_records.cc",
       {value("HALDO.LOG"), text(" was not altered in any way")}},
      {"pellidor.1", "src/cleanup/run_records.cc", {text("File not found: "), value("HALDO.LOG")}},
      {"pellidor.1", "src/cleanup/run_records.cc", {text("Is this a valid [path]log file?")}},
      {"pellidor.1", "src/cleanup/run_records.cc", {text("No command line option entered")}},
      {"pellidor.1", "src/cleanup/run_records.cc", {text("Example: PELLIDOR [path]logfile.ext")}},
      {"pellidor.1", "src/cleanup/run_records.cc", {text("Command line error")}},
      {"pellidor.1",
       "src/cleanup/driver.cc",
       {text("No "), value("size"), text(" free Hard drive space for "), value("log")}},
      {"pellidor.1", "src/cleanup/driver.cc", {text("Could Not get log file size")}},
      {"pellidor.1",
       "src/cleanup/driver.cc",
       {text("Error in "), value("log"), text(", starting date not found")}},
      {"pellidor.1", "src/cleanup/driver.cc", {text("Could not open temporary log file")}},
      {"pellidor.1", "src/cleanup/driver.cc", {value("log"), text(" is in use by another run")}},
      {"pellidor.1", "src/cleanup/driver.cc", {text("Unable to lock "), value("directory")}},
      {"pellidor.1",
       "src/cleanup/driver.cc",
       {text("Log layout not understood, log left as it is")}},
      {"pellidor.1", "src/cleanup/driver.cc", {text("Only Today's data in log")}},
      {"pellidor.1", "src/cleanup/driver.cc", {text("Log Rollover required: "), value("log")}},
      {"pellidor.1", "src/cleanup/driver.cc", {value("HALDO.LOG"), text(" is empty")}},
      {"pellidor.1",
       "src/common/error_log.cc",
       {text("Termination Error: "), value("08-15-95"), text(" - "), value("14:03:22")}},
      {"pellidor.1", "src/common/error_log.cc", {text("Program Error: "), value("101")}},
      {"pellidor.1", "src/common/error_log.cc", {text("User Termination")}},

      // The viewer's complaints on standard error.
      {"lumivard.1", "src/lumivard/driver.cc", {text("unknown option "), value("--colour")}},
      {"lumivard.1",
       "src/lumivard/driver.cc",
       {value("--format"), text(" needs a display format")}},
      {"lumivard.1",
       "src/lumivard/driver.cc",
       {text("unknown display format \""), value("PCB3"),
        text("\" (PCB, PCB2, ANSI, ANSI2, ASCII or ASCII2)")}},
      {"lumivard.1",
       "src/lumivard/driver.cc",
       {text("standard output: "), value("No space left on device")}},
      {"lumivard.1",
       "src/lumivard/driver.cc",
       {text("standard input"), text(": "), value("Is a directory")}},
      {"lumivard.1", "src/lumivard/driver.cc", {text("out of memory")}},
      {"lumivard.1",
       "src/lumivard/driver.cc",
       {text("no archive holds the month "), value("05-26")}},
      {"lumivard.1",
       "src/lumivard/driver.cc",
       {value("VT030127.ZIP"), text(": "), text("not a readable ZIP archive")}},
  };
  return all;
}

// The texts the code writes are there in its source, each as one string
// literal: a message changed in the code fails here until the table, and
// with it the page, follows.
TEST(ManualPages, QuotedMessagesAreTheTextsTheCodeWrites) {
  for (const Message& message : messages()) {
    const std::string source = source_text(message.source);
    ASSERT_FALSE(source.empty()) << message.source << " is missing";
    const std::vector<std::string> literals = string_literals(source);
    for (const Piece& piece : message.pieces) {
      if (piece.literal) {
        EXPECT_NE(std::find(literals.begin(), literals.end(), piece.text), literals.end())
            << message.source << " writes no \"" << piece.text << "\"";
      }
    }
  }
}

// Each message the table holds appears in its page word for word, with the
// page's words for the values it fills in.
TEST(ManualPages, QuoteEachMessageAsTheProgramWritesIt) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  for (const char* page : kPages) {
    const std::string rendered = normalised(rendered_page(page));
    for (const Message& message : messages()) {
      if (message.page != page)
        continue;
      const std::string quoted = normalised(page_text_of(message));
      EXPECT_NE(rendered.find(quoted), std::string::npos) << page << " does not quote: " << quoted;
    }
  }
}

// A name that a section of a page lists (an environment variable, a file)
// and the source file whose string literals hold what the code reads or
// writes by that name: the name itself, or the part of it the code puts
// together with others.
struct Listed {
  std::string page;
  std::string name;
  std::string source;
  std::string literal;
};

// Every page has the section `heading`, which names each entry of `listed`
// for that page; each entry's literal is part of a string literal of its
// source file.
void expect_sections_list(const std::string& heading, const std::vector<Listed>& listed) {
  for (const char* page : kPages) {
    const std::string text = normalised(section(rendered_page(page), heading));
    EXPECT_FALSE(text.empty()) << page << " has no " << heading;
    for (const Listed& entry : listed) {
      if (entry.page != page)
        continue;
      const std::vector<std::string> literals = string_literals(source_text(entry.source));
      EXPECT_TRUE(std::any_of(literals.begin(), literals.end(),
                              [&](const std::string& literal) {
                                return literal.find(entry.literal) != std::string::npos;
                              }))
          << entry.source << " has no \"" << entry.literal << "\"";
      EXPECT_NE(text.find(entry.name), std::string::npos)
          << page << "'s " << heading << " does not name " << entry.name;
    }
  }
}

TEST(ManualPages, EnvironmentNamesEveryVariableTheProgramReads) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  expect_sections_list(
      "ENVIRONMENT", {
                         {"vantole.1", "VANTOLE", "src/status/config.cc", "VANTOLE"},
                         {"vantole.1", "PATH", "src/platform/environment.cc", "PATH"},
                         {"vantole.1", "DOS_DRIVE_X", "src/platform/failed_call.cc", "DOS_DRIVE_"},
                         {"vantole.1", "COMSPEC", "src/platform/interpreter.cc", "COMSPEC"},
                         {"vantole.1", "TERM", "src/platform/terminal.cc", "TERM"},
                         {"vantole.1", "NO_COLOR", "src/platform/terminal.cc", "NO_COLOR"},
                         {"vantole.1", "LC_ALL", "src/platform/terminal.cc", "LC_ALL"},
                         {"vantole.1", "LC_CTYPE", "src/platform/terminal.cc", "LC_CTYPE"},
                         {"vantole.1", "LANG", "src/platform/terminal.cc", "LANG"},
                         {"pellidor.1", "DOS_DRIVE_X", "src/platform/failed_call.cc", "DOS_DRIVE_"},
                         {"pellidor.1", "TERM", "src/platform/terminal.cc", "TERM"},
                         {"pellidor.1", "NO_COLOR", "src/platform/terminal.cc", "NO_COLOR"},
                         {"pellidor.1", "LC_ALL", "src/platform/terminal.cc", "LC_ALL"},
                         {"pellidor.1", "LC_CTYPE", "src/platform/terminal.cc", "LC_CTYPE"},
                         {"pellidor.1", "LANG", "src/platform/terminal.cc", "LANG"},
                         {"lumivard.1", "TERM", "src/platform/output_host.cc", "TERM"},
                         {"lumivard.1", "NO_COLOR", "src/platform/output_host.cc", "NO_COLOR"},
                         {"lumivard.1", "LC_ALL", "src/platform/terminal.cc", "LC_ALL"},
                         {"lumivard.1", "LC_CTYPE", "src/platform/terminal.cc", "LC_CTYPE"},
                         {"lumivard.1", "LANG", "src/platform/terminal.cc", "LANG"},
                     });
}

// The files the programs write, their temporary ones too; the viewer, which
// writes none, has the section for the files it reads.
TEST(ManualPages, FilesNameEveryFileTheProgramWrites) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  expect_sections_list(
      "FILES", {
                   {"vantole.1", "VANTOLE.ERR", "src/status/run_records.cc", "VANTOLE.ERR"},
                   {"vantole.1", "MAIL.$$$", "src/status/log/rollover.cc", "MAIL.$$$"},
                   {"vantole.1", "VTmmddyy.ZIP", "src/status/log/rollover.cc", ".ZIP"},
                   {"vantole.1", "VTmmddyy.ZIP.XXXXXX", "src/platform/zip_archive.cc", ".XXXXXX"},
                   {"vantole.1", ".NAME.XXXXXX", "src/platform/replace_file.cc", ".XXXXXX"},
                   {"vantole.1", "VTmmddyy.LOG", "src/status/log/rollover.cc", ".LOG"},
                   {"vantole.1", "NETWORK.TOT", "src/status/bulletins/monthly_totals.cc", ".TOT"},
                   {"pellidor.1", "LOG.$$$", "src/cleanup/driver.cc", "LOG.$$$"},
                   {"pellidor.1", "PELLIDOR.ERR", "src/cleanup/run_records.h", "PELLIDOR.ERR"},
               });
}

// The viewer obeys three cursor moves, each quoted on its own.
TEST(ManualPages, ViewerNamesTheCursorMovesItObeys) {
  ASSERT_TRUE(have_command("man")) << "man is missing: run scripts/install-deps";
  const std::string rendered = normalised(rendered_page("lumivard.1"));
  EXPECT_NE(rendered.find("within a line (\"C\", \"D\", \"G\") are obeyed"), std::string::npos);
}

}  // namespace
