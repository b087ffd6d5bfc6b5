// A status run's records on a 25-row colour screen model, in a fresh
// temporary directory that is the current directory while the test runs
// (error records land there). Drive C: maps to that directory, COMSPEC and
// VANTOLE are unset, and the clock reads 05-14-95 at 10:42p. The records are
// the fixture's own, or those of a run context that a test of the driver
// hands it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/screen.h"
#include "platform/failure.h"
#include "status/run_records.h"

#include "support/paths.h"
#include "support/text.h"

class RecordsTest : public testing::Test {
 protected:
  RecordsTest() : owned_records(std::make_unique<StatusRecords>()), records(*owned_records) {}
  explicit RecordsTest(StatusRecords& held) : records(held) {}

  void SetUp() override {
    saved_cwd = std::filesystem::current_path();
    dir = make_temp_dir("run");
    std::filesystem::current_path(dir);
    set_env("DOS_DRIVE_C", dir.c_str());
    set_env("COMSPEC", nullptr);
    set_env("VANTOLE", nullptr);

    TerminalInfo colour_host;
    colour_host.colour = true;
    open_model_console(records.console, 25, 1, colour_host);
    detect_display(records.console);
    records.clock.run_date = "05-14-95";
    records.clock.run_weekday = "Sunday";
    records.clock.run_time = "10:42p";
  }

  void TearDown() override {
    std::filesystem::current_path(saved_cwd);
    for (auto it = saved_env.rbegin(); it != saved_env.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Sets (or, with nullptr, unsets) a variable until the test ends.
  void set_env(const char* name, const char* value) {
    const char* old = ::getenv(name);
    saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }

  // Runs `body` and gives back the exit code it ends the process with, or -1
  // when it returns.
  template <typename Body>
  static int end_code(Body body) {
    try {
      body();
    } catch (const ProcessEnd& end) {
      return end.code;
    }
    return -1;
  }

  // Writes a file below the test directory, creating its directories.
  void write_file(const std::filesystem::path& relative, const std::string& bytes) {
    std::filesystem::path path = dir / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string read_file(const std::filesystem::path& relative) const {
    std::ifstream in(dir / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  bool exists(const std::filesystem::path& relative) const {
    return std::filesystem::exists(dir / relative);
  }

  const Screen& screen() const { return records.console.screen; }
  std::string row_text(int row) const { return screen_row_text(screen(), row); }

  struct Piece {
    std::string text;
    unsigned char attr;
  };

  // Checks that `row` holds exactly these pieces from column 1, each
  // character in its attribute, and nothing after them.
  void expect_row(int row, const std::vector<Piece>& pieces) const {
    int col = 1;
    std::string whole;
    for (const Piece& piece : pieces) {
      for (char ch : piece.text) {
        const ScreenCell& cell = screen_cell(screen(), col, row);
        EXPECT_EQ(cell.ch, static_cast<unsigned char>(ch))
            << "row " << row << " column " << col << " in \"" << piece.text << "\"";
        EXPECT_EQ(int(cell.attr), int(piece.attr))
            << "row " << row << " column " << col << " in \"" << piece.text << "\"";
        ++col;
      }
      whole += piece.text;
    }
    EXPECT_EQ(row_text(row), whole);
  }

  std::filesystem::path dir;
  std::filesystem::path saved_cwd;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
  std::unique_ptr<StatusRecords> owned_records;
  StatusRecords& records;
};

// The ErrorLog's separator line.
inline const std::string kStars(62, '*');
