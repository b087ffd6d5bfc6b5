// The viewer's reading of every bulletin the test suite expects the status
// program to write. The viewer shares no code with the writers, so this is
// also a check of them: every colour code in the fixtures is one the viewer
// recognises, and the variants of one bulletin in the six display formats
// show the same text, cell for cell, in the same colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "lumivard/bulletin.h"
#include "support/e2e.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

Bulletin read_fixture(const std::string& name) {
  return read_bulletin(name, read_bytes(fixture_path(name)), std::nullopt);
}

// Every fixture that is a bulletin or a monthly totals file, by name.
std::vector<std::string> bulletin_fixtures() {
  static const std::regex bulletin(
      "(bulletins/.*\\.txt|e2e/.*/BLT[0-9]|e2e/networks/[A-Z]+(IMP|EXP)|e2e/.*\\.TOT)");
  std::vector<std::string> names;
  const fs::path root = fixture_path("");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    if (entry.is_regular_file() && std::regex_match(name, bulletin))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The text of a row with the code page 437 lines as the plain formats
// draw them, so that the two line styles compare.
std::string plain_lines(std::string text) {
  for (char& c : text) {
    if (c == '\xCD')
      c = '=';
    else if (c == '\xC4')
      c = '-';
  }
  return text;
}

TEST(FixtureBulletins, EveryCodeIsRecognised) {
  const std::vector<std::string> names = bulletin_fixtures();
  ASSERT_GE(names.size(), 40u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bulletin bulletin = read_fixture(name);
    ASSERT_GT(row_count(bulletin.grid), 2);
    for (int row = 0; row < row_count(bulletin.grid); ++row) {
      const std::string text = row_text(bulletin.grid, row);
      EXPECT_EQ(text.find('\x1b'), std::string::npos) << "row " << row;
      EXPECT_EQ(text.find("@X"), std::string::npos) << "row " << row;
      EXPECT_EQ(text.find_first_of("\r\n\x1a"), std::string::npos) << "row " << row;
      EXPECT_LE(row_length(bulletin.grid, row), 79) << "row " << row;
    }
  }
}

enum class Tone { kBright, kNormal, kNone };

struct Variant {
  std::string file;
  Tone tone;
};

// The variants of one bulletin. Cells compare by their text; the line
// characters exactly between variants of one line style. Colours compare
// exactly between variants of one tone and without the intensity bit
// between the tones; the plain formats are grey on black throughout.
void expect_same_cells(const std::vector<Variant>& variants) {
  const Bulletin first = read_fixture(variants[0].file);
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.file);
    const Bulletin bulletin = read_fixture(variant.file);
    ASSERT_EQ(row_count(bulletin.grid), row_count(first.grid));
    for (int row = 0; row < row_count(first.grid); ++row) {
      ASSERT_EQ(plain_lines(row_text(bulletin.grid, row)), plain_lines(row_text(first.grid, row)))
          << "row " << row;
      for (int col = 0; col < row_length(first.grid, row); ++col) {
        const unsigned char attr = cell_at(bulletin.grid, row, col).attr;
        const unsigned char expected = cell_at(first.grid, row, col).attr;
        if (variant.tone == Tone::kNone)
          ASSERT_EQ(attr, 0x07) << "row " << row << " column " << col;
        else if (variant.tone == variants[0].tone)
          ASSERT_EQ(attr, expected) << "row " << row << " column " << col;
        else
          ASSERT_EQ(attr & ~0x08, expected & ~0x08) << "row " << row << " column " << col;
      }
    }
  }
}

TEST(FixtureBulletins, VariantsShowTheSameCells) {
  for (const char* name : {"BLT1", "BLT2", "BLT3"}) {
    const std::string blt = name;
    expect_same_cells({{"e2e/PCB/" + blt, Tone::kBright},
                       {"e2e/PCB2/" + blt, Tone::kNormal},
                       {"e2e/ANSI/" + blt, Tone::kBright},
                       {"e2e/ANSI2/" + blt, Tone::kNormal},
                       {"e2e/ASCII/" + blt, Tone::kNone},
                       {"e2e/ASCII2/" + blt, Tone::kNone}});
  }
  expect_same_cells({{"bulletins/import_pcb_bright.txt", Tone::kBright},
                     {"bulletins/import_pcb2_normal.txt", Tone::kNormal},
                     {"bulletins/import_ansi_bright.txt", Tone::kBright},
                     {"bulletins/import_ansi2_normal.txt", Tone::kNormal},
                     {"bulletins/import_ascii_bright.txt", Tone::kNone},
                     {"bulletins/import_ascii2_normal.txt", Tone::kNone}});
  expect_same_cells({{"bulletins/last_import_pcb_bright.txt", Tone::kBright},
                     {"bulletins/last_import_ansi2_normal.txt", Tone::kNormal}});
  expect_same_cells({{"bulletins/no_entries_pcb_bright.txt", Tone::kBright},
                     {"bulletins/no_entries_ansi2_normal.txt", Tone::kNormal}});
}

// The line characters go with the format: the code page 437 lines with
// PCB, ANSI2 and ASCII2, "=" and "-" with the others.
TEST(FixtureBulletins, LineCharactersOfEachFormat) {
  for (const char* format : {"PCB", "PCB2", "ANSI", "ANSI2", "ASCII", "ASCII2"}) {
    SCOPED_TRACE(format);
    const Bulletin bulletin = read_fixture(std::string("e2e/") + format + "/BLT1");
    const std::string keyword = format;
    const bool lines = keyword == "PCB" || keyword == "ANSI2" || keyword == "ASCII2";
    EXPECT_EQ(cell_at(bulletin.grid, 2, 0).ch, lines ? 0xCD : '=');
    EXPECT_EQ(cell_at(bulletin.grid, 4, 0).ch, lines ? 0xC4 : '-');
  }
}

// Chosen cells in the colours the display format gives them: the rules
// green, the date yellow, the dot leaders blue, the system name red; light
// in the bright tone, dark in the normal one.
TEST(FixtureBulletins, ChosenCellsInTheirColours) {
  struct Case {
    const char* file;
    int row;
    const char* text;  // the first cell of this text in the row
    unsigned char attr;
  } cases[] = {
      {"e2e/PCB/BLT1", 0, "\xCD", 0x0A},
      {"e2e/PCB/BLT1", 0, "The Lantern", 0x0C},
      {"e2e/PCB/BLT1", 1, "12-22-26", 0x0E},
      {"e2e/PCB/BLT1", 5, ".", 0x09},
      {"e2e/PCB/BLT1", 6, "4,000", 0x0C},
      {"e2e/PCB/BLT1", 3, "Conference", 0x0D},
      {"e2e/ANSI/BLT1", 0, "=", 0x0A},
      {"e2e/ANSI/BLT1", 1, "12-22-26", 0x0E},
      {"e2e/ANSI/BLT1", 5, ".", 0x09},
      {"e2e/ANSI/BLT1", 1, "Rime", 0x0F},
      {"e2e/PCB2/BLT1", 0, "=", 0x02},
      {"e2e/PCB2/BLT1", 1, "12-22-26", 0x06},
      {"e2e/PCB2/BLT1", 5, ".", 0x01},
      {"e2e/ANSI2/BLT1", 1, "Rime", 0x07},
      {"e2e/ANSI2/BLT1", 5, ".", 0x01},
      {"e2e/ASCII/BLT1", 1, "12-22-26", 0x07},
      {"e2e/rollover/FIDONET.TOT", 3, "Export", 0x0D},
      {"e2e/rollover/FIDONET.TOT", 4, "Import", 0x0B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " row " + std::to_string(c.row) + " " + c.text);
    const Bulletin bulletin = read_fixture(c.file);
    const size_t col = row_text(bulletin.grid, c.row).find(c.text);
    ASSERT_NE(col, std::string::npos);
    EXPECT_EQ(cell_at(bulletin.grid, c.row, static_cast<int>(col)).attr, c.attr);
  }
}

}  // namespace
