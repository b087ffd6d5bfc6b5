/*
 * Reads bulletins whole and in blocks and checks the cells, heading and system name that come out.
 * The first three tests hand read_bulletin all the bytes at once and look at its grid. The last
 * compares read_cells with repeated read_block calls that share one reader, one grid and a buffer
 * of bytes not yet used. That loop has to end with a call that says the input is over, followed by
 * finish_rows, before the rows can be compared.
 */
#include "lumivard/bulletin.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/paths.h"

namespace {

TEST(Bulletin, HeadingAndSystemNameOfTheFixtures) {
  struct Case {
    const char* file;
    const char* heading;
    const char* system;
  } cases[] = {
      {"e2e/PCB/BLT1", "Rime Network Mail Import Status: Tuesday, 12-22-26, 09:30p",
       "The Lantern Room BBS"},
      {"e2e/ASCII/BLT2", "Rime Network Mail Export Status: Tuesday, 12-22-26, 09:30p",
       "The Lantern Room BBS"},
      {"e2e/ANSI2/BLT3", "The Last Rime Import Mail was 12-22-26 at 01:07p",
       "The Lantern Room BBS"},
      {"e2e/rollover/FIDONET.TOT", "Fido Net Monthly Export and Import Totals",
       "The Lantern Room BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bulletin bulletin = read_bulletin(c.file, read_bytes(fixture_path(c.file)), std::nullopt);
    EXPECT_EQ(bulletin_heading(bulletin.grid), c.heading);
    EXPECT_EQ(system_name(bulletin.grid), c.system);
  }
}

TEST(Bulletin, NoHeadingNoSystemName) {
  const Bulletin rules = read_bulletin("x", "=====\r\n  ---\r\n", std::nullopt);
  EXPECT_EQ(bulletin_heading(rules.grid), "");
  EXPECT_EQ(system_name(rules.grid), "");
  // Brackets alone do not make a system name: with no rule around them, the result stays empty.
  const Bulletin text = read_bulletin("x", "(name)\r\n", std::nullopt);
  EXPECT_EQ(system_name(text.grid), "");
}

// A format named on the command line is read as that format, whatever the
// bytes look like.
TEST(Bulletin, NamedFormatWinsOverTheBytes) {
  // Holds a code of each kind. With no format named, the @X code comes first and decides, so the
  // escape sequence stays in the row as visible cells; named as ANSI2, the same bytes lose the
  // sequence and keep "@X0F" as text.
  const std::string bytes = "@X0Fa\x1b[0;31;1mb";
  EXPECT_EQ(row_text(read_bulletin("x", bytes, std::nullopt).grid, 0), "a\x1b[0;31;1mb");
  EXPECT_EQ(row_text(read_bulletin("x", bytes, BulletinFormat::kAnsi2).grid, 0), "@X0Fab");
  EXPECT_EQ(row_text(read_bulletin("x", bytes, BulletinFormat::kAscii).grid, 0), bytes);
  EXPECT_EQ(read_bulletin("x", bytes, BulletinFormat::kAnsi2).format, BulletinFormat::kAnsi2);
}

// Read in blocks, as the viewer reads a file, a bulletin shows the cells
// it shows read whole, wherever the blocks end: within an @X code, an
// escape sequence or a CR LF. The row sink gets every row once, in order.
TEST(Bulletin, BlocksShowWhatTheWholeShows) {
  // The last input is a sequence longer than kMaxSequence. With small blocks, a reader that kept
  // waiting for its end would break the limit on held bytes asserted below.
  std::vector<std::pair<std::string, BulletinFormat>> inputs = {
      {read_bytes(fixture_path("e2e/PCB/BLT1")), BulletinFormat::kPcb},
      {read_bytes(fixture_path("e2e/ANSI2/BLT3")), BulletinFormat::kAnsi2},
      {read_bytes(fixture_path("e2e/ASCII/BLT2")), BulletinFormat::kAscii},
      {"@X1Ea@X\r\n@Xg@X0@@X0Fb\r\r\n@", BulletinFormat::kPcb},
      {"\x1b[1;33ma\x1b[\x1b\x1b[5Cb\r\n\x1b[?25lc\x1b[0m\r\x1b", BulletinFormat::kAnsi},
      {"\x1b[" + std::string(kMaxSequence, '1') + "m!", BulletinFormat::kAnsi},
  };
  // The fixed seed gives the same inputs in every run, so a failure can be repeated.
  std::mt19937 random(29);
  for (int round = 0; round < 20; ++round) {
    std::string bytes(300, '\0');
    for (char& byte : bytes) {
      const unsigned pick = random() % 8;
      // Half the picks are bytes that start or split codes. The literal has seven characters, so
      // index 7 takes its terminating NUL, which puts zero bytes into the mix as well.
      byte = pick == 0   ? '\x1b'
             : pick == 1 ? '['
             : pick == 2 ? '@'
             : pick == 3 ? '\r'
                         : "X0a;\nm5"[random() % 8];
    }
    inputs.push_back({bytes, BulletinFormat::kAnsi});
    inputs.push_back({bytes, BulletinFormat::kPcb});
  }
  for (const auto& [bytes, format] : inputs) {
    CellGrid whole;
    read_cells(whole, bytes, format);
    for (size_t block : {1, 2, 3, 7, 64}) {
      SCOPED_TRACE(testing::Message() << keyword_of(format) << " in blocks of " << block << ": "
                                      << testing::PrintToString(bytes.substr(0, 40)));
      CellGrid grid;
      std::vector<std::vector<ScreenCell>> rows;
      // A span owns no cells, so each row is copied before the sink returns.
      grid.row_sink = [&](std::span<const ScreenCell> cells) {
        rows.emplace_back(cells.begin(), cells.end());
      };
      CodeReader reader = code_reader(format);
      std::string held;  // what a block left for the next
      for (size_t at = 0;;) {
        // When at equals the size, substr gives an empty view and does not throw. Five bytes in
        // blocks of 2 come as 2, 2, 1 and then nothing, and that empty block is the end signal.
        const std::string_view next = std::string_view(bytes).substr(at, block);
        at += next.size();
        held += next;
        const bool at_end = next.empty();
        const size_t used = read_block(reader, grid, held, at_end);
        // What stays unread must be bounded, or a long file could pile up in held. The subtraction
        // is unsigned, so a used count beyond the size would wrap and fail here too.
        ASSERT_LT(held.size() - used, kMaxSequence + block);
        held.erase(0, used);
        if (at_end)
          break;
      }
      finish_rows(grid);
      // Must stop the test on a mismatch, because the loop below indexes rows by the row numbers
      // of the whole grid.
      ASSERT_EQ(rows.size(), static_cast<size_t>(row_count(whole)));
      for (int row = 0; row < row_count(whole); ++row) {
        const std::span<const ScreenCell> expected = row_cells(whole, row);
        EXPECT_EQ(rows[static_cast<size_t>(row)],
                  std::vector<ScreenCell>(expected.begin(), expected.end()))
            << "row " << row;
      }
    }
  }
}

}  // namespace
