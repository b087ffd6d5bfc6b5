/*
 * Feeds code page 437 bytes to append_html_text and compares the UTF-8 it appends: markup
 * characters become entities, control codes their screen symbols, NUL a space.
 */
#include "lumivard/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlText, EscapesTheMarkupCharactersAndMapsCodePage437) {
  struct Case {
    std::string cp437;
    const char* html;
  } cases[] = {
      {"plain", "plain"},  {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"}, {"\xCD\xC4\xBA", "═─║"},
      {"\x1b[0m", "←[0m"}, {std::string("\0\x01", 2), " ☺"},         {"\xFF", "\u00A0"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_html_text(out, c.cp437);
    EXPECT_EQ(out, c.html) << c.cp437;
  }
}

}  // namespace
