// The licence: LICENSE at the top of the tree, and the package's copyright
// file (doc/copyright) in Debian's machine-readable form, which names the
// same holders and carries the same text, so that the two cannot drift
// apart.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

const char kHolders[] = "2026-2027 The vantole developers";

std::string source_file(const std::string& name) {
  return read_bytes(std::string(SOURCE_DIR) + "/" + name);
}

// One paragraph of a machine-readable copyright file: each field's value,
// its continuation lines joined to its first line by newlines, each without
// its leading blank and with a lone "." read as an empty line.
using Paragraph = std::map<std::string, std::string>;

std::vector<Paragraph> paragraphs(const std::string& text) {
  std::vector<Paragraph> all;
  Paragraph current;
  std::string field;
  for (const std::string& line : output_lines(text)) {
    if (line.empty()) {
      if (!current.empty())
        all.push_back(current);
      current.clear();
      field.clear();
    } else if (line[0] == ' ' || line[0] == '\t') {
      if (field.empty())
        return {};  // a continuation line without its field
      const std::string rest = line.substr(1);
      current[field] += "\n" + (rest == "." ? std::string() : rest);
    } else {
      const size_t colon = line.find(':');
      if (colon == std::string::npos)
        return {};
      field = line.substr(0, colon);
      const size_t value = line.find_first_not_of(' ', colon + 1);
      current[field] = value == std::string::npos ? std::string() : line.substr(value);
    }
  }
  if (!current.empty())
    all.push_back(current);
  return all;
}

// `text` with each run of blanks and line ends made one blank, so that
// texts wrapped differently compare equal.
std::string words(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (out.empty() || out.back() == ' '))
      continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

// The text of LICENSE after its copyright line: the permission, the
// condition and the disclaimer.
std::string licence_terms(const std::string& licence) {
  const std::string line = std::string("Copyright (c) ") + kHolders + "\n";
  const size_t at = licence.find(line);
  return at == std::string::npos ? std::string() : licence.substr(at + line.size());
}

TEST(Licence, IsTheMitLicenceOfTheVantoleDevelopers) {
  const std::string licence = source_file("LICENSE");
  ASSERT_FALSE(licence.empty()) << "LICENSE is missing";
  EXPECT_TRUE(licence.starts_with("MIT License\n\nCopyright (c) " + std::string(kHolders) + "\n"))
      << licence;
  const std::string terms = words(licence_terms(licence));
  EXPECT_TRUE(
      terms.starts_with("Permission is hereby granted, free of charge, to any person "
                        "obtaining a copy of this software"))
      << terms;
  EXPECT_NE(terms.find("The above copyright notice and this permission notice shall be "
                       "included in all copies or substantial portions of the Software."),
            std::string::npos);
  EXPECT_TRUE(terms.ends_with("OTHER DEALINGS IN THE SOFTWARE.")) << terms;
}

TEST(Licence, CopyrightFileIsMachineReadableWithTheSameTerms) {
  const std::vector<Paragraph> file = paragraphs(source_file("doc/copyright"));
  ASSERT_GE(file.size(), 2u) << "doc/copyright is not in paragraphs of fields";
  const Paragraph& header = file[0];
  EXPECT_EQ(header.count("Format") ? header.at("Format") : "",
            "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  EXPECT_EQ(header.count("Upstream-Name") ? header.at("Upstream-Name") : "", "vantole");

  const Paragraph& files = file[1];
  EXPECT_EQ(files.count("Files") ? files.at("Files") : "", "*");
  EXPECT_EQ(files.count("Copyright") ? files.at("Copyright") : "", kHolders);
  const std::string licence = files.count("License") ? files.at("License") : "";
  // The first line names the licence as Debian does; the lines after it are
  // its text, the text of LICENSE.
  const size_t end_of_name = licence.find('\n');
  EXPECT_EQ(licence.substr(0, end_of_name), "Expat");
  ASSERT_NE(end_of_name, std::string::npos) << "License: Expat without its text";
  const std::string terms = words(licence_terms(source_file("LICENSE")));
  ASSERT_FALSE(terms.empty());
  EXPECT_EQ(words(licence.substr(end_of_name + 1)), terms);
}

// The paragraphs of the copyright file's form: fields, continuation lines
// with their blank, "." for an empty line.
TEST(Licence, CopyrightParagraphsAreReadAsTheFormatHasThem) {
  const std::vector<Paragraph> read = paragraphs(
      "Format: https://example.org/\n"
      "\n"
      "Files: *\n"
      "License: Expat\n"
      " First.\n"
      " .\n"
      " Second.\n");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].at("Format"), "https://example.org/");
  EXPECT_EQ(read[1].at("Files"), "*");
  EXPECT_EQ(read[1].at("License"), "Expat\nFirst.\n\nSecond.");
  EXPECT_TRUE(paragraphs(" stray\n").empty());
}

TEST(Licence, ReadmeNamesTheLicence) {
  const std::string readme = source_file("README.md");
  EXPECT_NE(readme.find("MIT licence"), std::string::npos);
  EXPECT_NE(readme.find("(LICENSE)"), std::string::npos);
}

}  // namespace
