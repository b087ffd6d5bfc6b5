#include "lumivard/html_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

Bulletin fixture(const std::string& name) {
  return read_bulletin(name, read_bytes(fixture_path(name)), std::nullopt);
}

// The text of the page's <pre> blocks with the spans taken out.
std::vector<std::string> pre_texts(const std::string& page) {
  static const std::regex pre("<pre class=\"bulletin\" aria-label=\"[^\"<>]*\">([^]*?)</pre>");
  static const std::regex span("<span class=\"[a-z0-9 ]+\">|</span>");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), pre); it != std::sregex_iterator();
       ++it)
    texts.push_back(std::regex_replace((*it)[1].str(), span, ""));
  return texts;
}

TEST(HtmlOutput, CssClassesOfTheAttributes) {
  struct Case {
    unsigned char attr;
    const char* classes;
  } cases[] = {
      {0x07, ""},      {0x0A, "f10"},     {0x00, "f0"},   {0x1E, "f14 b1"},
      {0x8C, "f12 k"}, {0xF0, "f0 b7 k"}, {0x87, "f7 k"}, {0x17, "f7 b1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(css_classes(c.attr), c.classes) << static_cast<int>(c.attr);
}

// A bulletin's page: its heading for the title, the rule in light green,
// the date in yellow, every row of its text.
TEST(HtmlOutput, OneBulletin) {
  const Bulletin bulletin = fixture("e2e/PCB/BLT1");
  const std::string page = html_page({bulletin});
  EXPECT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>Rime Network Mail Import Status: Tuesday, 12-22-26, "
                      "09:30p</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"f10\">═══"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f14\">12-22-26</span>"), std::string::npos);
  EXPECT_NE(page.find(".f14 { color: #ffff55; }"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  const std::vector<std::string> texts = pre_texts(page);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), '\n') + 1, row_count(bulletin.grid));
  EXPECT_NE(texts[0].find(" C_ECHO.................    0      0    Programming"),
            std::string::npos);
}

// Several files: one page, in their order, titled by the system name; the
// totals file's chart stands above its text.
TEST(HtmlOutput, SeveralBulletinsAndTheChart) {
  const std::string page = html_page(
      {fixture("e2e/ANSI/BLT1"), fixture("e2e/ANSI/BLT2"), fixture("e2e/rollover/FIDONET.TOT")});
  EXPECT_NE(page.find("<title>The Lantern Room BBS bulletins</title>"), std::string::npos);
  const size_t first = page.find("<section id=\"bulletin-1\">");
  const size_t second = page.find("<section id=\"bulletin-2\">");
  const size_t third = page.find("<section id=\"bulletin-3\">");
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  const size_t chart = page.find("<svg");
  EXPECT_GT(chart, third);
  EXPECT_LT(chart, page.find("<pre", third));
  EXPECT_EQ(pre_texts(page).size(), 3u);
}

TEST(HtmlOutput, MarkupInABulletinIsText) {
  const Bulletin bulletin = read_bulletin(
      "x", "@X0A==(<i>Board</i>)==\r\n@X0FA <b>\r\n@X0F<script>alert('x & \"y\"')</script>",
      std::nullopt);
  const std::string page = html_page({bulletin});
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x &amp; &quot;y&quot;&#39;)&lt;/script&gt;"),
            std::string::npos);
  EXPECT_NE(page.find("<title>A &lt;b&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("aria-label=\"A &lt;b&gt;\""), std::string::npos);
}

// A file that is no bulletin (no rule naming the system first) takes its
// file name as its heading, shown, and as the page's title, whatever its
// rows say.
TEST(HtmlOutput, AFileThatIsNoBulletinIsTextUnderItsName) {
  const Bulletin text =
      read_bulletin("notes<1>.txt", "Some notes\r\n<img src=x onerror=alert(2)>\r\n", std::nullopt);
  const std::string page = html_page({text});
  EXPECT_NE(page.find("<title>notes&lt;1&gt;.txt</title>"), std::string::npos);
  EXPECT_NE(page.find("<h2 class=\"file\">notes&lt;1&gt;.txt</h2>"), std::string::npos);
  EXPECT_EQ(pre_texts(page),
            std::vector<std::string>{"Some notes\n&lt;img src=x onerror=alert(2)&gt;"});
  // A bulletin gets no such heading.
  EXPECT_EQ(html_page({fixture("e2e/PCB/BLT1")}).find("<h2"), std::string::npos);
}

// The page for a phone and a dark or light room: the viewport, both colour
// schemes, the bulletins on black, their font shrinking with the width.
TEST(HtmlOutput, StyleForEveryScreen) {
  const std::string page = html_page({fixture("e2e/PCB/BLT1")});
  for (const char* part :
       {"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
        "color-scheme: light dark", "@media (prefers-color-scheme: dark)", "background: #000000",
        "--cell: min(16px, calc((100vw - 4 * var(--pad)) / 49))", "font-size: var(--cell)",
        "svg.chart.narrow { display: block; }"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
}

// Random bytes: every <pre> holds only text and the viewer's own spans,
// and every row of cells is there.
TEST(HtmlOutput, RandomBytesStayText) {
  std::mt19937 random(437);
  for (int round = 0; round < 100; ++round) {
    std::string bytes(static_cast<size_t>(random() % 300), '\0');
    for (char& byte : bytes) {
      const unsigned pick = random() % 8;
      byte = pick == 0 ? '<' : pick == 1 ? '@' : pick == 2 ? '\x1b' : static_cast<char>(random());
    }
    const Bulletin bulletin = read_bulletin("fuzz", bytes, std::nullopt);
    const std::string page = html_page({bulletin});
    const std::vector<std::string> texts = pre_texts(page);
    ASSERT_EQ(texts.size(), 1u) << round;
    EXPECT_EQ(texts[0].find_first_of("<>\x1b"), std::string::npos) << round;
    EXPECT_EQ(
        std::count(texts[0].begin(), texts[0].end(), '\n') + (row_count(bulletin.grid) > 0 ? 1 : 0),
        row_count(bulletin.grid))
        << round;
  }
}

}  // namespace
