// The viewer's run: the command line, then every file read and shown in
// turn, like cat: on the terminal as the caller's screen shows it, or all
// of them on one web page (--html). A file that cannot be read is named on
// standard error and the others are still shown; the exit code then is 1.
//
// Each file is read and shown as it goes, a block of kBlockBytes at a time,
// so memory stays the same whatever its size, a pipe's or a device's too.
// The first block, up to kBlockBytes, is read before anything of the file
// is shown: it decides the display format, the heading, and whether it is
// a monthly totals file, whose chart goes above its text; a file longer
// than the block shows as it reads, without a chart.
//
// Archives (files named VT*.ZIP, as the rollover names them) hold the
// bulletins of a month gone by: on the terminal they are listed by month,
// and --month shows the bulletins of one; on the page each month opens its
// bulletins, read from the archive where they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumivard/bulletin.h"
#include "lumivard/format_detect.h"
#include "platform/terminal.h"

inline constexpr const char* kViewerName = "lumivard";
inline constexpr const char* kViewerVersion = "1.0";

// Exit codes.
inline constexpr int kViewerOk = 0;
inline constexpr int kViewerFileFailed = 1;  // a file not read, or the output not written
inline constexpr int kViewerUsage = 2;
inline constexpr int kViewerNoMemory = 3;  // out of memory: the run ended there

inline constexpr size_t kBlockBytes = size_t{1} << 20;

struct ViewerOptions {
  bool html = false;
  bool help = false;
  bool version = false;
  std::optional<BulletinFormat> format;  // none: recognised from each file's bytes
  std::string month;                     // --month MM-YY: the archived month to show
  std::vector<std::string> files;        // none: standard input
  std::string error;                     // a usage error, empty when there is none
};

// Reads the arguments after the program's name: --html, --format KEYWORD
// (or --format=KEYWORD, -f KEYWORD), --month MM-YY (or --month=MM-YY, not
// with --html), --help (-h), --version, "--" before file names that begin
// with "-", and the files; "-" is standard input.
ViewerOptions parse_viewer_options(const std::vector<std::string>& args);

// The help text, as --help prints it on standard output and a usage error
// on standard error: plain ASCII lines of at most 79 columns.
std::string viewer_usage();

// The whole run; returns the exit code. No exception leaves it: running
// out of memory is a line on standard error and kViewerNoMemory.
int run_viewer(const std::vector<std::string>& args);
