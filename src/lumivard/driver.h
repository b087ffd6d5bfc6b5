// The viewer's run: the command line, then every file read and shown in
// turn, like cat: on the terminal as the caller's screen shows it, or all
// of them on one web page (--html). A file that cannot be read is named on
// standard error and the others are still shown; the exit code then is 1.
#pragma once

#include <optional>
#include <string>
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

struct ViewerOptions {
  bool html = false;
  bool help = false;
  bool version = false;
  std::optional<BulletinFormat> format;  // none: recognised from each file's bytes
  std::vector<std::string> files;        // none: standard input
  std::string error;                     // a usage error, empty when there is none
};

// Reads the arguments after the program's name: --html, --format KEYWORD
// (or --format=KEYWORD, -f KEYWORD), --help (-h), --version, "--" before
// file names that begin with "-", and the files; "-" is standard input.
ViewerOptions parse_viewer_options(const std::vector<std::string>& args);

// The help text, as --help prints it on standard output and a usage error
// on standard error: plain ASCII lines of at most 79 columns.
std::string viewer_usage();

// What the terminal shows for one file: a monthly totals file's chart
// above its text, then the text.
std::string terminal_view(const Bulletin& bulletin, const TerminalInfo& host);

// The whole run; returns the exit code.
int run_viewer(const std::vector<std::string>& args);
