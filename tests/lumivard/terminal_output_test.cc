/*
 * Turns cells into terminal bytes and checks them at three levels: single glyphs, single
 * attributes and whole grids. The fixed grid examples go through shown(), which reads PCB codes
 * and writes the grid out; the random ones go through read_bulletin in three formats. What is
 * expected depends on the TerminalInfo that host() fills: its charset picks the glyphs, its colour
 * flag whether escapes appear.
 */
#include "lumivard/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "lumivard/bulletin.h"
#include "lumivard/pcb_reader.h"

namespace {

TerminalInfo host(bool terminal, bool colour, Charset charset) {
  TerminalInfo info;
  info.is_terminal = terminal;
  info.colour = colour;
  info.charset = charset;
  return info;
}

std::string shown(std::string_view pcb_bytes, const TerminalInfo& info) {
  CellGrid grid;
  read_pcb_codes(grid, pcb_bytes);
  std::string out;
  append_terminal_text(out, grid, info);
  return out;
}

// Code page 437 output keeps 0xCD and 0xE1 as they are, but gives '?' for 0x1B, 0x0D, 0x7F and
// 0x85, which a terminal could act on.
TEST(TerminalOutput, GlyphsInEachCharset) {
  struct Case {
    unsigned char ch;
    const char* utf8;
    const char* cp437;
    const char* ascii;
  } cases[] = {
      {'a', "a", "a", "a"},     {0xCD, "═", "\xCD", "="}, {0xC4, "─", "\xC4", "-"},
      {0xBA, "║", "\xBA", "|"}, {0xC9, "╔", "\xC9", "+"}, {0x1B, "←", "?", "?"},
      {0x0D, "♪", "?", "?"},    {0x7F, "⌂", "?", "?"},    {0x85, "à", "?", "?"},
      {0xE1, "ß", "\xE1", "?"}, {0xDB, "█", "\xDB", "#"}, {0xDD, "▌", "\xDD", "#"},
      {0x00, " ", " ", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    std::string utf8, cp437, ascii;
    append_glyph(utf8, c.ch, Charset::kUtf8);
    append_glyph(cp437, c.ch, Charset::kCp437);
    append_glyph(ascii, c.ch, Charset::kAscii);
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_EQ(cp437, c.cp437);
    EXPECT_EQ(ascii, c.ascii);
  }
}

// The low nibble is the foreground, its top bit choosing the bright 90s codes; bits 4 to 6 are the
// background and bit 7 is blink. PC colours number red and blue the other way round from SGR, so
// 0x1E gives 93 for foreground 14 and 44 for background 1. The leading 0 clears what the attribute
// before had set.
TEST(TerminalOutput, SgrOfThePcAttributes) {
  struct Case {
    unsigned char attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0m"},      {0x0A, "\x1b[0;92m"},    {0x02, "\x1b[0;32m"},
      {0x0F, "\x1b[0;97m"},   {0x00, "\x1b[0;30m"},    {0x1E, "\x1b[0;93;44m"},
      {0x8C, "\x1b[0;91;5m"}, {0x70, "\x1b[0;30;47m"}, {0x06, "\x1b[0;33m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    std::string sgr;
    append_sgr(sgr, c.attr);
    EXPECT_EQ(sgr, c.sgr);
  }
}

// Colour only on a colour terminal; a row never ends in a colour.
TEST(TerminalOutput, ColourOnlyOnAColourTerminal) {
  // A code takes exactly two digits, so the c after @X07 is text although it is a hex digit. The
  // first row ends in the plain attribute and needs no reset; the second ends in 0x1E and gets one
  // before its newline.
  const std::string bytes = "@X0Aab@X07c\r\n@X1E\xCD";
  EXPECT_EQ(shown(bytes, host(true, true, Charset::kUtf8)),
            "\x1b[0;92mab\x1b[0mc\n\x1b[0;93;44m═\x1b[0m\n");
  EXPECT_EQ(shown(bytes, host(true, false, Charset::kUtf8)), "abc\n═\n");
  EXPECT_EQ(shown(bytes, host(false, false, Charset::kAscii)), "abc\n=\n");
  EXPECT_EQ(shown(bytes, host(false, false, Charset::kCp437)), "abc\n\xCD\n");
}

// Random bytes in every format: what reaches the terminal holds no control
// byte but the row ends, and escapes only of the viewer's own SGR form;
// to a pipe no escape at all.
TEST(TerminalOutput, NoByteOfTheInputActsOnTheTerminal) {
  // The fixed seed gives the same bytes on each run, so the round number in a failure message is
  // enough to find the input again.
  std::mt19937 random(20);
  const std::regex own_sgr("\x1b\\[[0-9;]*m");
  for (int round = 0; round < 200; ++round) {
    std::string bytes(static_cast<size_t>(random() % 400), '\0');
    for (char& byte : bytes) {
      // Escapes and code starts often, so that many sequences form.
      const unsigned pick = random() % 16;
      byte = pick == 0 ? '\x1b' : pick == 1 ? '[' : pick == 2 ? '@' : static_cast<char>(random());
    }
    for (BulletinFormat format :
         {BulletinFormat::kPcb, BulletinFormat::kAnsi, BulletinFormat::kAscii}) {
      const Bulletin bulletin = read_bulletin("fuzz", bytes, format);
      for (Charset charset : {Charset::kUtf8, Charset::kCp437, Charset::kAscii}) {
        for (bool colour : {true, false}) {
          std::string out;
          // One flag sets both fields, so no colour means a pipe here; a terminal without colour
          // is covered by the fixed example above.
          append_terminal_text(out, bulletin.grid, host(colour, colour, charset));
          // With the well-formed colour sequences taken out, an ESC that is left fails the byte
          // check below, as 0x1B is under 0x20.
          const std::string rest = std::regex_replace(out, own_sgr, "");
          if (!colour) {
            ASSERT_EQ(rest, out) << "escapes to a pipe, round " << round;
          }
          for (char c : rest) {
            const auto byte = static_cast<unsigned char>(c);
            ASSERT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F))
                << "byte " << static_cast<int>(byte) << ", round " << round;
            // In UTF-8 the bytes 0x80 to 0x9F are ordinary continuation bytes, so they are refused
            // only in code page 437 output, where a terminal could take them for C1 controls.
            if (charset == Charset::kCp437) {
              ASSERT_FALSE(byte >= 0x80 && byte <= 0x9F) << "round " << round;
            }
          }
        }
      }
    }
  }
}

}  // namespace
