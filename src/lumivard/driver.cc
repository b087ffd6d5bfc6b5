#include "lumivard/driver.h"

#include <cstring>
#include <utility>

#include "lumivard/chart.h"
#include "lumivard/html_output.h"
#include "lumivard/terminal_output.h"
#include "platform/output_host.h"
#include "platform/standard_error.h"
#include "platform/whole_file.h"
#include "platform/write_all.h"

namespace {

void complain(const std::string& message) {
  write_standard_error_line(std::string(kViewerName) + ": " + message);
}

bool take_format(ViewerOptions& options, const std::string& keyword) {
  options.format = format_of_keyword(keyword);
  if (!options.format)
    options.error =
        "unknown display format \"" + keyword + "\" (PCB, PCB2, ANSI, ANSI2, ASCII or ASCII2)";
  return options.format.has_value();
}

// Writes `bytes` to standard output; false, with the complaint made, when
// that fails.
bool show(const std::string& bytes) {
  const Result<void> written = write_all(1, bytes);
  if (written.ok())
    return true;
  complain(std::string("standard output: ") + std::strerror(written.failure.host_errno));
  return false;
}

}  // namespace

ViewerOptions parse_viewer_options(const std::vector<std::string>& args) {
  ViewerOptions options;
  bool files_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (files_only || arg == "-" || arg.empty() || arg[0] != '-') {
      options.files.push_back(arg);
    } else if (arg == "--") {
      files_only = true;
    } else if (arg == "--html") {
      options.html = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg.rfind("--format=", 0) == 0) {
      if (!take_format(options, arg.substr(9)))
        return options;
    } else if (arg == "--format" || arg == "-f") {
      if (i + 1 == args.size()) {
        options.error = arg + " needs a display format";
        return options;
      }
      if (!take_format(options, args[++i]))
        return options;
    } else {
      options.error = "unknown option " + arg;
      return options;
    }
  }
  return options;
}

std::string viewer_usage() {
  return "Usage: lumivard [--format FORMAT] [--html] [FILE...]\n"
         "       lumivard -h | --help | --version\n"
         "Shows bulletins as a caller sees them: the colours of their @X codes or\n"
         "ANSI escapes, code page 437 in the terminal's character set. A monthly\n"
         "totals file (.TOT) gets a chart of its months above its text.\n"
         "\n"
         "Options:\n"
         "  -f, --format FORMAT  read every file in FORMAT: PCB, PCB2, ANSI, ANSI2,\n"
         "                       ASCII or ASCII2 (default: recognised from the bytes)\n"
         "      --html           write one web page with all the files instead\n"
         "  -h, --help           show this text\n"
         "      --version        show the version\n"
         "\n"
         "Environment:\n"
         "  NO_COLOR             no colour on the terminal\n"
         "  TERM                 dumb: written to as a pipe, without colour\n"
         "  LC_ALL, LC_CTYPE, LANG\n"
         "                       the first one set names the locale, whose character\n"
         "                       set the code page 437 characters are shown in\n"
         "\n"
         "Files:\n"
         "  FILE                 a bulletin or a monthly totals file, only read; with\n"
         "                       no FILE, or when FILE is -, standard input is read\n"
         "\n"
         "Exit status:\n"
         "  0                    every file was shown\n"
         "  1                    a file could not be read (the others were shown), or\n"
         "                       standard output could not be written\n"
         "  2                    a usage error: this text goes to standard error\n"
         "\n"
         "See lumivard(1).\n";
}

std::string terminal_view(const Bulletin& bulletin, const TerminalInfo& host) {
  std::string out;
  if (!bulletin.months.empty()) {
    CellGrid chart;
    draw_terminal_chart(chart, bulletin.months);
    append_terminal_text(out, chart, host);
  }
  append_terminal_text(out, bulletin.grid, host);
  return out;
}

int run_viewer(const std::vector<std::string>& args) {
  ViewerOptions options = parse_viewer_options(args);
  if (!options.error.empty()) {
    complain(options.error);
    // Standard error is the last place to say anything: the exit code
    // tells the usage error all the same.
    (void)write_all(2, viewer_usage());
    return kViewerUsage;
  }
  if (options.help)
    return show(viewer_usage()) ? kViewerOk : kViewerFileFailed;
  if (options.version)
    return show(std::string(kViewerName) + " " + kViewerVersion + "\n") ? kViewerOk
                                                                        : kViewerFileFailed;
  if (options.files.empty())
    options.files.push_back("-");

  const TerminalInfo host = probe_output();
  int code = kViewerOk;
  std::vector<Bulletin> page;
  for (const std::string& file : options.files) {
    const Result<std::string> bytes = read_whole_file(file);
    if (!bytes.ok()) {
      complain((file == "-" ? std::string("standard input") : file) + ": " +
               std::strerror(bytes.failure.host_errno));
      code = kViewerFileFailed;
      continue;
    }
    Bulletin bulletin = read_bulletin(file, bytes.value, options.format);
    if (options.html)
      page.push_back(std::move(bulletin));
    else if (!show(terminal_view(bulletin, host)))
      return kViewerFileFailed;
  }
  if (options.html && !show(html_page(page)))
    return kViewerFileFailed;
  return code;
}
