// The screens of both programs through a pipe under each kind of locale:
// the code page 437 bytes the programs draw under a code page 437 locale,
// their Unicode equivalents under UTF-8, and ASCII look-alikes under any
// other (LANG unset or C, as under cron), so that a mail reader never shows
// box lines as another character set's letters. The files the programs
// write keep their code page 437 bytes whatever the locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/status_board.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// One locale setting. `unset_lang`: LANG is removed from the environment.
struct LocaleCase {
  const char* name;
  Environment env;
  bool unset_lang;
  const char* status_screen;  // the fixture of vantole's screen
  bool ascii;                 // every byte of the screen is ASCII
};

const LocaleCase kCodePage437 = {
    "LangCp437", {{"LANG", "C.CP437"}}, false, "PCB/screen.txt", false};
const LocaleCase kLangC = {"LangC", {{"LANG", "C"}}, false, "charset/status_ascii.txt", true};
const LocaleCase kLangUnset = {"LangUnset", {}, true, "charset/status_ascii.txt", true};
const LocaleCase kUtf8 = {
    "LangUtf8", {{"LANG", "en_US.UTF-8"}}, false, "charset/status_utf8.txt", false};

const LocaleCase kLocales[] = {
    kCodePage437,
    {"LcCtypeIbm437",
     {{"LANG", "C"}, {"LC_CTYPE", "en_US.ibm437"}},
     false,
     "PCB/screen.txt",
     false},
    kLangC,
    kLangUnset,
    {"LcAllPosixOverUtf8",
     {{"LANG", "C.UTF-8"}, {"LC_ALL", "POSIX"}},
     false,
     "charset/status_ascii.txt",
     true},
    {"LangIso8859", {{"LANG", "de_DE.ISO-8859-1"}}, false, "charset/status_ascii.txt", true},
    kUtf8,
};

void PrintTo(const LocaleCase& locale, std::ostream* out) {
  *out << locale.name;
}

bool all_ascii(const std::string& bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
}

// Runs `program` with `args` in `dir` under the locale: without LANG through
// env(1), which removes it.
ProgramRun run_in_locale(const LocaleCase& locale, const std::string& program,
                         std::vector<std::string> args, const std::filesystem::path& dir,
                         const char* when) {
  RunOptions options;
  options.faketime = when;
  options.env = locale.env;
  if (!locale.unset_lang)
    return run_program(program, args, dir, options);
  args.insert(args.begin(), {"-u", "LANG", program});
  return run_program("/usr/bin/env", args, dir, options);
}

class StatusScreenCharset : public StatusRun, public ::testing::WithParamInterface<LocaleCase> {};

// The screen of a whole run, its banner included; the bulletins and the
// error file as under any locale.
TEST_P(StatusScreenCharset, ShowsTheBoxInTheLocalesCharacters) {
  const LocaleCase& locale = GetParam();
  put("VANTOLE.CFG", config_text("PCB", "BRIGHT"));
  put("HALDO.LOG", read_bytes(fixture_path("e2e/HALDO.LOG")));
  const ProgramRun result = run_in_locale(locale, "./vantole", {"VANTOLE.CFG"}, board.dir, kToday);
  EXPECT_EQ(result.exit_code, 0);
  expect_fixture(locale.status_screen, result.output);
  EXPECT_EQ(all_ascii(result.output), locale.ascii);
  for (const char* name : {"BLT1", "BLT2", "BLT3", "VANTOLE.ERR"})
    expect_fixture(std::string("PCB/") + name, get(name));
}

INSTANTIATE_TEST_SUITE_P(Locales, StatusScreenCharset, ::testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });

// The clean-up program's screen with the size report's double rules, and
// the log it trims, under LANG=C and a UTF-8 locale.
TEST(CleanupScreenCharset, ShowsTheRulesInTheLocalesCharacters) {
  struct Case {
    LocaleCase locale;
    const char* screen;
  };
  const Case cases[] = {
      {kLangC, "charset/cleanup_ascii.txt"},
      {kLangUnset, "charset/cleanup_ascii.txt"},
      {kUtf8, "charset/cleanup_utf8.txt"},
      {kCodePage437, "cleanup/today_found/screen.txt"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path dir = make_temp_dir("pellidor-charset");
    write_bytes(dir / "HALDO.LOG", dos_lines({"08-14-95 23:59:10 Scanning for mail",
                                              "08-14-95 23:59:11 Area BETA ... 3 messages",
                                              "08-14-95 23:59:12 Area alpha ... 2 messages",
                                              "08-14-95 23:59:13 Area BETA: 5 messages",
                                              "08-15-95 00:12:40 Area BETA ... 1 message",
                                              "08-15-95 00:12:41 Area GAMMA ... 4 messages",
                                              "08-15-95 00:13:00 Area GAMMA: 2 message(s)"}));
    const ProgramRun result =
        run_in_locale(c.locale, PELLIDOR_BINARY, {"haldo.log"}, dir, "1995-08-15 14:03:22");
    const std::string log = read_bytes(dir / "HALDO.LOG");
    std::filesystem::remove_all(dir);
    SCOPED_TRACE(c.locale.name);
    EXPECT_EQ(result.exit_code, 0);
    expect_fixture(c.screen, result.output);
    EXPECT_EQ(all_ascii(result.output), c.locale.ascii);
    expect_fixture("cleanup/today_found/HALDO.LOG", log);
  }
}

}  // namespace
