#include "platform/output_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The tests write to a pipe: no terminal and no colour, whatever NO_COLOR
// says; the charset is the locale's. (The terminal side is checked by the
// viewer's whole-program runs on a pseudo-terminal.)
TEST(OutputHost, APipeIsNoTerminalAndTheLocaleNamesTheCharset) {
  struct Case {
    const char* locale;
    Charset charset;
  } cases[] = {
      {"C.UTF-8", Charset::kUtf8},
      {"en_US.utf8", Charset::kUtf8},
      {"C.CP437", Charset::kCp437},
      {"C", Charset::kAscii},
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string saved_value = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ::setenv("LC_ALL", c.locale, 1);
    const TerminalInfo info = probe_output();
    EXPECT_EQ(info.charset, c.charset);
    if (!::isatty(1)) {
      EXPECT_FALSE(info.is_terminal);
      EXPECT_FALSE(info.colour);
    }
  }
  if (saved)
    ::setenv("LC_ALL", saved_value.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

}  // namespace
