// The board of the status program's end-to-end runs: a temporary directory
// with build/vantole linked in, files put there and read back, and runs of
// the program in it on Tuesday 12-22-26 at 09:30p.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/paths.h"

inline const char* const kToday = "2026-12-22 21:30:00";  // a Tuesday evening

// A configuration of the Lantern Room board: network Rime, bulletins BLT1,
// BLT2 and BLT3 beside the log, no networks list.
inline std::string config_text(const std::string& format, const std::string& tone,
                               const std::string& log = "HALDO.LOG") {
  return dos_lines({"The Lantern Room BBS", "unused second line", "Rime", log, "BLT1", "BLT2",
                    "BLT3", format, tone});
}

// Compares `actual` with the fixture, or rewrites the fixture when
// UPDATE_FIXTURES is set (then read every changed byte).
inline void expect_fixture(const std::string& name, const std::string& actual) {
  std::filesystem::path path = fixture_path("e2e/" + name);
  if (std::getenv("UPDATE_FIXTURES")) {
    std::filesystem::create_directories(path.parent_path());
    write_bytes(path, actual);
    return;
  }
  ASSERT_TRUE(file_exists(path)) << "missing fixture " << path;
  EXPECT_EQ(read_bytes(path), actual) << "differs from " << path;
}

class StatusRun : public ::testing::Test {
 protected:
  void SetUp() override { board = make_board(); }
  void TearDown() override { remove_board(board); }

  void put(const std::string& name, const std::string& bytes) {
    write_bytes(board.dir / name, bytes);
  }
  std::string get(const std::string& name) { return read_bytes(board.dir / name); }
  bool has(const std::string& name) { return file_exists(board.dir / name); }
  ProgramRun run(const std::vector<std::string>& args, const std::string& when = kToday,
                 RunOptions options = {}) {
    options.faketime = when;
    return run_vantole(board, args, options);
  }
  // The names in the board's directory.
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(board.dir))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  Board board;
};
