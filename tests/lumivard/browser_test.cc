// The web page in a real browser: headless Chromium takes a screenshot of
// the page of a PCB bulletin, and the pixels show the cells in their
// colours and the rules lined up, which only holds when the font stack
// gives the box characters and the letters one width. Skipped where
// Chromium is not installed (scripts/install-deps installs it). When an
// HTML checker is installed (tidy), the page passes it without a warning.
// At a desktop's width and a phone's, a script added to a copy of the page
// measures it and writes what it found into the DOM, which Chromium dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lumivard/bulletin.h"
#include "support/commands.h"
#include "support/e2e.h"
#include "support/paths.h"
#include "support/png_image.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScale = 2;  // device pixels per CSS pixel: solid glyph strokes

const Rgb kLightGreen{0x55, 0xFF, 0x55};
const Rgb kYellow{0xFF, 0xFF, 0x55};
const Rgb kLightBlue{0x55, 0x55, 0xFF};

bool near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
}

// A horizontal run of one colour on one pixel row.
struct PixelRun {
  int y = 0;
  int left = 0;
  int right = 0;  // inclusive
  int length() const { return right - left + 1; }
};

PixelRun longest_run(const PngImage& image, int y, const Rgb& colour) {
  PixelRun best{y, 0, -1};
  for (int x = 0; x < image.width;) {
    if (!near(pixel_at(image, x, y), colour)) {
      ++x;
      continue;
    }
    const int left = x;
    while (x < image.width && near(pixel_at(image, x, y), colour))
      ++x;
    if (x - left > best.length())
      best = {y, left, x - 1};
  }
  return best;
}

// The leftmost and rightmost pixel of a colour within rows y0..y1.
std::pair<int, int> colour_extent(const PngImage& image, int y0, int y1, const Rgb& colour) {
  int left = image.width;
  int right = -1;
  for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (near(pixel_at(image, x, y), colour)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return {left, right};
}

// Where the cells are on the screenshot, measured from the full-width
// rules: the left edge and the width of a cell, the centre of row 0 and
// the height of a row, in device pixels.
struct Geometry {
  double left = 0;
  double cell_width = 0;
  double row0_centre = 0;
  double row_height = 0;
};

struct Cell {
  int row;
  int col;
};

int pixels_of(const PngImage& image, const Geometry& g, Cell cell, const Rgb& colour) {
  const int x0 = static_cast<int>(g.left + cell.col * g.cell_width) + 1;
  const int x1 = static_cast<int>(g.left + (cell.col + 1) * g.cell_width) - 1;
  const int y0 = static_cast<int>(g.row0_centre + (cell.row - 0.5) * g.row_height) + 1;
  const int y1 = static_cast<int>(g.row0_centre + (cell.row + 0.5) * g.row_height) - 1;
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      n += near(pixel_at(image, x, y), colour) ? 1 : 0;
  }
  return n;
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_command("chromium"))
      GTEST_SKIP() << "chromium is not installed: scripts/install-deps installs it";
    dir = make_temp_dir("lumivard-browser");
  }
  void TearDown() override {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(Browser, CellsAndRulesOnTheScreenshot) {
  const std::string file = fixture_path("e2e/PCB/BLT1");
  RunOptions to_page;
  to_page.output_path = "page.html";
  ASSERT_EQ(run_program(build_path("lumivard"), {"--html", file}, dir, to_page).exit_code, 0);

  RunOptions browser;
  browser.env = {{"HOME", dir.string()}};
  browser.timeout_seconds = 30;
  const ProgramRun shot = run_shell(
      "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run"
      " --user-data-dir=" +
          (dir / "profile").string() + " --force-device-scale-factor=" + std::to_string(kScale) +
          " --window-size=800,400 --screenshot=" + (dir / "shot.png").string() + " file://" +
          (dir / "page.html").string(),
      dir, browser);
  ASSERT_EQ(shot.exit_code, 0) << shot.output;
  PngImage image;
  std::string error;
  ASSERT_TRUE(decode_png(read_bytes(dir / "shot.png"), image, error)) << error;
  ASSERT_EQ(image.width, 800 * kScale);

  // The rows of the bulletin as the viewer reads them: rows 2, 4 and 8
  // are rules of the full width (76 cells), green from the first column.
  const Bulletin bulletin = read_bulletin(file, read_bytes(file), std::nullopt);
  const int width = row_length(bulletin.grid, 2);
  ASSERT_EQ(width, 76);
  ASSERT_EQ(row_length(bulletin.grid, 4), width);
  ASSERT_EQ(row_length(bulletin.grid, 8), width);

  // The pixel rows that carry a green run of nearly the longest length
  // are the strokes of those three rules; they fall into three groups.
  std::vector<PixelRun> runs;
  int longest = 0;
  for (int y = 0; y < image.height; ++y) {
    runs.push_back(longest_run(image, y, kLightGreen));
    longest = std::max(longest, runs.back().length());
  }
  ASSERT_GT(longest, 600) << "no green rule on the screenshot";
  std::vector<std::vector<PixelRun>> rules;
  for (const PixelRun& run : runs) {
    if (run.length() < longest - 2 * kScale)
      continue;
    if (rules.empty() || run.y > rules.back().back().y + 8 * kScale)
      rules.emplace_back();
    rules.back().push_back(run);
  }
  ASSERT_EQ(rules.size(), 3u) << "the rules of rows 2, 4 and 8";

  // The rules line up: the same left and right end on every stroke.
  const PixelRun& first = rules[0][0];
  for (const auto& rule : rules) {
    for (const PixelRun& run : rule) {
      EXPECT_NEAR(run.left, first.left, 1) << "y " << run.y;
      EXPECT_NEAR(run.right, first.right, 1) << "y " << run.y;
    }
  }
  auto centre = [](const std::vector<PixelRun>& rule) {
    return (rule.front().y + rule.back().y) / 2.0;
  };
  Geometry g;
  g.left = first.left;
  g.cell_width = first.length() / static_cast<double>(width);
  g.row_height = (centre(rules[2]) - centre(rules[0])) / 6.0;
  g.row0_centre = centre(rules[0]) - 2 * g.row_height;
  EXPECT_NEAR(centre(rules[1]) - centre(rules[0]), 2 * g.row_height, kScale);
  EXPECT_GT(g.cell_width, 6.0 * kScale);
  EXPECT_GT(g.row_height, 14.0 * kScale);

  // The system-name rule (row 0) and the credit rule (row 11) have the
  // same ends, though letters stand between their rule characters.
  for (int row : {0, 11}) {
    const int y0 = static_cast<int>(g.row0_centre + (row - 0.5) * g.row_height);
    const auto [left, right] =
        colour_extent(image, y0, y0 + static_cast<int>(g.row_height), kLightGreen);
    EXPECT_NEAR(left, first.left, 1) << "row " << row;
    EXPECT_NEAR(right, first.right, 1) << "row " << row;
  }

  // Chosen cells: the light-green rule, the yellow date, the blue dots.
  const std::string heading = row_text(bulletin.grid, 1);
  const int date = static_cast<int>(heading.find("12-22-26"));
  const int dots = static_cast<int>(row_text(bulletin.grid, 5).find('.'));
  ASSERT_GT(date, 0);
  ASSERT_GT(dots, 0);
  EXPECT_GT(pixels_of(image, g, {2, 10}, kLightGreen), 4 * kScale);
  EXPECT_GT(pixels_of(image, g, {1, date}, kYellow), 4 * kScale);  // "1"
  EXPECT_GT(pixels_of(image, g, {1, date + 3}, kYellow), 4 * kScale);
  EXPECT_GT(pixels_of(image, g, {5, dots}, kLightBlue), kScale);
  EXPECT_GT(pixels_of(image, g, {5, dots + 5}, kLightBlue), kScale);
  EXPECT_EQ(pixels_of(image, g, {1, date}, kLightGreen), 0);
  EXPECT_EQ(pixels_of(image, g, {5, dots}, kYellow), 0);
  EXPECT_EQ(pixels_of(image, g, {1, date - 2}, kYellow), 0);  // "," in white
}

TEST_F(Browser, PagePassesTheHtmlChecker) {
  if (!have_command("tidy"))
    GTEST_SKIP() << "no HTML checker (tidy) is installed";
  RunOptions to_page;
  to_page.output_path = "page.html";
  const std::vector<std::string> files = {fixture_path("e2e/rollover/FIDONET.TOT"),
                                          fixture_path("e2e/ANSI2/BLT1"),
                                          fixture_path("e2e/PCB/BLT3")};
  std::vector<std::string> args = {"--html"};
  args.insert(args.end(), files.begin(), files.end());
  ASSERT_EQ(run_program(build_path("lumivard"), args, dir, to_page).exit_code, 0);
  const ProgramRun check = run_shell("tidy -q -e page.html", dir);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_EQ(check.output, "");
}

// Measures the page as laid out: whether it scrolls sideways, how far the
// bulletins reach, and the smallest text of the chart shown, in CSS
// pixels (an SVG's text is scaled with its viewBox).
constexpr const char* kMeasure = R"(<script>
window.addEventListener('load', () => {
  const width = window.innerWidth;
  let bulletins = 0;
  for (const pre of document.querySelectorAll('pre.bulletin'))
    bulletins = Math.max(bulletins, pre.getBoundingClientRect().right);
  let smallest = 1000, charts = 0, chartWidth = 0, labels = [];
  for (const svg of document.querySelectorAll('svg.chart')) {
    const box = svg.getBoundingClientRect();
    if (box.width === 0)
      continue;
    ++charts;
    chartWidth = box.width;
    const scale = box.width / svg.viewBox.baseVal.width;
    for (const text of svg.querySelectorAll('text')) {
      smallest = Math.min(smallest, parseFloat(getComputedStyle(text).fontSize) * scale);
      labels.push(text.textContent);
    }
  }
  parent.postMessage([width, document.documentElement.scrollWidth, Math.round(bulletins),
                      charts, Math.round(chartWidth), smallest.toFixed(1)].join(' ') +
                     '|' + labels.join('|') + '|', '*');
});
</script>
)";

// The page in a frame of the width to test (a headless window is at least
// 500 pixels wide), which is the page's viewport; the frame's measurements
// come back by message into this page's DOM.
std::string frame_page(int width) {
  return "<!DOCTYPE html>\n<html><body style=\"margin: 0\">\n<iframe src=\"measured.html\" "
         "style=\"border: 0; width: " +
         std::to_string(width) +
         "px; height: 900px\"></iframe>\n<script>\n"
         "window.addEventListener('message', (event) => {\n"
         "  const out = document.createElement('output');\n"
         "  out.id = 'measured';\n"
         "  out.textContent = event.data;\n"
         "  document.body.appendChild(out);\n"
         "});\n</script>\n</body></html>\n";
}

struct Measured {
  int width = 0;
  int scroll_width = 0;
  int bulletins_right = 0;
  int charts = 0;
  int chart_width = 0;
  double smallest_text = 0;
  std::string labels;
};

TEST_F(Browser, PageFitsADesktopAndAPhone) {
  RunOptions to_page;
  to_page.output_path = "page.html";
  ASSERT_EQ(run_program(build_path("lumivard"),
                        {"--html", fixture_path("e2e/rollover/FIDONET.TOT"),
                         fixture_path("e2e/PCB/BLT1"), fixture_path("e2e/ANSI2/BLT2")},
                        dir, to_page)
                .exit_code,
            0);
  std::string page = read_bytes(dir / "page.html");
  const size_t end = page.rfind("</body>");
  ASSERT_NE(end, std::string::npos);
  page.insert(end, kMeasure);
  write_bytes(dir / "measured.html", page);

  for (int width : {1000, 390}) {
    SCOPED_TRACE(width);
    write_bytes(dir / "frame.html", frame_page(width));
    RunOptions browser;
    browser.env = {{"HOME", dir.string()}};
    browser.timeout_seconds = 30;
    const ProgramRun dump = run_program(
        "chromium",
        {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
         "--disable-background-networking", "--disable-component-update",
         "--user-data-dir=" + (dir / "profile").string(),
         "--window-size=" + std::to_string(width + 100) + ",1000", "--virtual-time-budget=3000",
         "--dump-dom", "file://" + (dir / "frame.html").string()},
        dir, browser);
    ASSERT_EQ(dump.exit_code, 0);
    const size_t at = dump.output.find("<output id=\"measured\">");
    ASSERT_NE(at, std::string::npos) << dump.output.substr(0, 2000);
    const size_t from = dump.output.find('>', at) + 1;
    const std::string text = dump.output.substr(from, dump.output.find('<', from) - from);
    Measured m;
    std::istringstream fields(text.substr(0, text.find('|')));
    fields >> m.width >> m.scroll_width >> m.bulletins_right >> m.charts >> m.chart_width >>
        m.smallest_text;
    m.labels = text.substr(text.find('|'));
    EXPECT_EQ(m.width, width);
    EXPECT_LE(m.scroll_width, width) << "the page scrolls sideways";
    EXPECT_LE(m.bulletins_right, width);
    EXPECT_EQ(m.charts, 1) << "one form of the chart shows";
    EXPECT_GE(m.smallest_text, 14.0) << "the chart's smallest text, in CSS pixels";
    EXPECT_GT(m.chart_width, width / 2);
    for (const char* label : {"|Jan 1994|", "|27|", "|4,030|", "|Export|", "|Import|"})
      EXPECT_NE(m.labels.find(label), std::string::npos) << label << " in " << m.labels;
  }
}

}  // namespace
