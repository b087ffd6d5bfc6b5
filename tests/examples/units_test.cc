// The example systemd units pass systemd-analyze verify. The units name
// the board /srv/bbs; here copies of them name a board directory that
// exists, holding the nightly script, so that verify checks everything but
// the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/commands.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// `text` with every "/srv/bbs" replaced by `board`.
std::string moved_to(std::string text, const std::string& board) {
  const std::string from = "/srv/bbs";
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
    text.replace(at, from.size(), board);
  return text;
}

class NightlyUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_command("systemd-analyze"))
      GTEST_SKIP() << "systemd-analyze is not installed";
    dir = make_temp_dir("nightly-units");
    fs::create_directory(dir / "board");
    fs::copy_file(std::string(SOURCE_DIR) + "/examples/nightly.sh", dir / "board" / "nightly.sh");
  }
  void TearDown() override {
    if (!dir.empty())
      fs::remove_all(dir);
  }

  // Copies of the units, moved to the board here, with `change` applied to
  // the service.
  void put_units(const std::string& service_change = "") {
    for (const char* unit : {"vantole-nightly.service", "vantole-nightly.timer"}) {
      std::string text = read_bytes(std::string(SOURCE_DIR) + "/examples/" + unit);
      text = moved_to(text, (dir / "board").string());
      if (std::string(unit).ends_with(".service"))
        text += service_change;
      write_bytes(dir / unit, text);
    }
  }

  ProgramRun verify() {
    // No manual pages are looked up: they are installed where the package
    // is, not here.
    return run_shell(
        "systemd-analyze verify --man=no vantole-nightly.service vantole-nightly.timer", dir);
  }

  fs::path dir;
};

TEST_F(NightlyUnits, PassVerify) {
  put_units();
  const ProgramRun result = verify();
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(result.output, "");
}

// The check above would see a unit that systemd refuses or half ignores.
TEST_F(NightlyUnits, VerifySeesAWrongSetting) {
  put_units("Type=nightly\n");
  EXPECT_NE(verify().output, "");
}

}  // namespace
