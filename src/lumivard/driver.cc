/*
 * Options are parsed into a Run, which then carries the output buffer, the block buffer and the
 * exit code through the whole run. A file or archive entry is read in two steps: its first block
 * is read into a scratch grid to learn its format, heading and months, then the same bytes are
 * read again into a grid whose row sink writes terminal text or HTML. The first block must stay
 * untouched in the shared buffer between the two steps. Failed files set the exit code and the run
 * goes on, while failed output ends it early.
 */
#include "lumivard/driver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "lumivard/archive_months.h"
#include "lumivard/chart.h"
#include "lumivard/html_output.h"
#include "lumivard/terminal_output.h"
#include "platform/ascii.h"
#include "platform/input_file.h"
#include "platform/output_host.h"
#include "platform/standard_error.h"
#include "platform/write_all.h"
#include "platform/zip_reading.h"

namespace {

// A threshold and not a limit: it is checked after a row has been appended, so the buffer passes
// it by up to that row before it is written.
constexpr size_t kFlushBytes = size_t{64} << 10;

void complain(const std::string& message) {
  write_standard_error_line(std::string(kViewerName) + ": " + message);
}

std::string shown_name(const std::string& file) {
  return file == "-" ? std::string("standard input") : file;
}

// A failure without an errno is taken to come from the contents of an archive, since the host had
// nothing to report.
std::string reason(const Failure& failure) {
  return failure.host_errno != 0 ? std::strerror(failure.host_errno) : "not a readable ZIP archive";
}

bool take_format(ViewerOptions& options, const std::string& keyword) {
  options.format = format_of_keyword(keyword);
  if (!options.format)
    options.error =
        "unknown display format \"" + keyword + "\" (PCB, PCB2, ANSI, ANSI2, ASCII or ASCII2)";
  return options.format.has_value();
}

bool take_month(ViewerOptions& options, const std::string& month) {
  const bool digits = month.size() == 5 && month[2] == '-' &&
                      month.find_first_not_of("0123456789-") == std::string::npos &&
                      month.find('-', 3) == std::string::npos;
  if (!digits || month.substr(0, 2) < "01" || month.substr(0, 2) > "12") {
    options.error = "--month needs a month as MM-YY, not \"" + month + "\"";
    return false;
  }
  // The text is kept as typed, because run_files finds the archive by comparing it for equality
  // with the archive's own MM-YY.
  options.month = month;
  return true;
}

// Standard output, written a buffer at a time. A write that fails ends
// the run: a closed pipe quietly (its reader has all it wanted, as with
// cat), any other failure with its reason.
struct Output {
  std::string buffer;
  // Once set it stays set: flush then writes nothing more, and the loops over rows and files look
  // at it to stop early. It makes the exit code kViewerFileFailed, for a quietly closed pipe too.
  bool failed = false;
};

void flush(Output& output) {
  if (output.failed || output.buffer.empty())
    return;
  const Result<void> written = write_all(1, output.buffer);
  output.buffer.clear();
  if (written.ok())
    return;
  output.failed = true;
  if (written.failure.host_errno != EPIPE)
    complain(std::string("standard output: ") + std::strerror(written.failure.host_errno));
}

void flush_when_full(Output& output) {
  if (output.buffer.size() >= kFlushBytes)
    flush(output);
}

// Where a file's bytes come from: a file, or an entry of an archive.
struct Source {
  // A Source closes nothing itself. Whoever opened the file or the archive closes it after the
  // last read.
  InputFile file;
  ZipReading* zip = nullptr;  // set: the open entry of this archive
};

Result<size_t> read_source(Source& source, char* buffer, size_t size) {
  if (source.zip == nullptr)
    return read_input(source.file, buffer, size);
  return read_zip_entry(*source.zip, buffer, size);
}

// The first block of a file, read whole (a pipe's pieces gathered), and
// what its rows say.
struct FirstBlock {
  size_t size = 0;
  // Set only by a read that returns no bytes. A file of exactly kBlockBytes is therefore not
  // complete yet, and read_rest finds its end with its next read.
  bool complete = false;  // the file ends within it
  BulletinFormat format = BulletinFormat::kAscii;
  FileFacts facts;
};

// Fills `buffer` as far as the source allows and leaves the bytes there for read_rest. A given
// `format` is taken as it is; otherwise detection runs on the gathered block, so a pipe that
// delivers a few bytes at a time gives the same answer as a file.
Result<FirstBlock> read_first_block(Source& source, std::string& buffer,
                                    std::optional<BulletinFormat> format) {
  FirstBlock first;
  buffer.resize(kBlockBytes);
  while (first.size < buffer.size()) {
    const Result<size_t> got =
        read_source(source, buffer.data() + first.size, buffer.size() - first.size);
    if (!got.ok())
      return got.failure;
    if (got.value == 0) {
      first.complete = true;
      break;
    }
    first.size += got.value;
  }
  const std::string_view bytes(buffer.data(), first.size);
  first.format = format ? *format : detect_format(bytes);
  CodeReader reader = code_reader(first.format);
  CellGrid grid;
  std::string text;
  // The scratch grid holds one row at a time; a row's colours are dropped here, because note_row
  // judges the text alone.
  grid.row_sink = [&](std::span<const ScreenCell> cells) {
    text.clear();
    for (const ScreenCell& cell : cells)
      text += static_cast<char>(cell.ch);
    note_row(first.facts, text);
  };
  (void)read_block(reader, grid, bytes, first.complete);  // the rest comes with the next block
  // A last row without a line end has not been left by the cursor, so only this call brings it to
  // note_row. In a file that goes on, that row may be cut off by the end of the block.
  finish_rows(grid);
  // Months from part of a file would give a chart that lacks the later ones, so a file longer than
  // the block gets none. The other facts are kept.
  if (!first.complete)
    first.facts.totals.months.clear();
  return first;
}

// Reads the file from its first block, still in `buffer`, to its end into
// `grid`, whose row sink shows the rows. Stops when the output fails.
Result<void> read_rest(Source& source, std::string& buffer, const FirstBlock& first, CellGrid& grid,
                       const Output& output) {
  // A new reader, because the pass over the first block used its own: the colours have to start
  // from the file's beginning again.
  CodeReader reader = code_reader(first.format);
  size_t have = first.size;
  bool at_end = first.complete;
  for (;;) {
    const size_t used = read_block(reader, grid, std::string_view(buffer.data(), have), at_end);
    // The end is tested after the block has been read, so bytes held back earlier get one last
    // pass with `at_end` set, in which read_block takes all of them.
    if (at_end || output.failed)
      break;
    // With 100 bytes in the buffer and 98 used, the last two move to the front and the next read
    // lands behind them. The two ranges may overlap, which memmove allows. As the part held back
    // is short, the read still has room; a read of size zero would look like the end of the file.
    std::memmove(buffer.data(), buffer.data() + used, have - used);
    have -= used;
    const Result<size_t> got = read_source(source, buffer.data() + have, buffer.size() - have);
    if (!got.ok()) {
      // The row being written when the read failed is still shown, before the caller reports the
      // failure.
      finish_rows(grid);
      return got.failure;
    }
    at_end = got.value == 0;
    have += got.value;
  }
  finish_rows(grid);
  return {};
}

// One archived month: its archive and what it holds.
struct ArchivedMonth {
  std::string path;
  std::string month;  // MM-YY; empty when the name does not say
};

struct Run {
  ViewerOptions options;
  TerminalInfo host;
  Output output;
  std::string buffer;  // the block being read
  // Only ever raised from kViewerOk to kViewerFileFailed and never put back, so one unreadable
  // file marks the run even when the later ones are shown.
  int code = kViewerOk;
  int sections = 0;  // of the page so far
  // Set: writes the start of the page of a single file, titled by what its
  // first block says, once that is read.
  std::function<void(const FileFacts&, const std::string& name)> start_page;
};

// The title of a page of a single file: a bulletin's heading, or the file
// name of a file that is none.
std::string single_title(const FileFacts& facts, const std::string& name) {
  return is_bulletin(facts) && !facts.heading.empty() ? facts.heading : name;
}

// Shows one file on the terminal, or as a section of the page.
void show_source(Run& run, Source& source, const std::string& name) {
  Result<FirstBlock> first = read_first_block(source, run.buffer, run.options.format);
  if (!first.ok()) {
    complain(name + ": " + reason(first.failure));
    run.code = kViewerFileFailed;
    return;
  }
  const FileFacts& facts = first.value.facts;
  const std::vector<MonthTotals>& months = facts.totals.months;
  if (run.start_page) {
    run.start_page(facts, name);
    // Cleared so that the page starts once; run_files also reads it afterwards to learn whether
    // the start was written.
    run.start_page = nullptr;
  }
  CellGrid grid;
  bool first_row = true;
  if (run.options.html) {
    // A file counts as plain text only when it has neither the rule that names a system nor any
    // months. It is then headed by its name, even if one of its rows would pass for a heading.
    const bool text_file = !is_bulletin(facts) && months.empty();
    const std::string heading = text_file || facts.heading.empty() ? name : facts.heading;
    append_section_start(run.output.buffer, ++run.sections, heading, text_file, months);
    grid.row_sink = [&](std::span<const ScreenCell> cells) {
      append_html_row(run.output.buffer, cells, first_row);
      first_row = false;
      flush_when_full(run.output);
    };
  } else {
    if (!months.empty()) {
      // This grid has no row sink, so it keeps all its rows until they are appended, ahead of the
      // file's own text.
      CellGrid chart;
      draw_terminal_chart(chart, months);
      append_terminal_text(run.output.buffer, chart, run.host);
    }
    grid.row_sink = [&](std::span<const ScreenCell> cells) {
      append_terminal_row(run.output.buffer, cells, run.host);
      flush_when_full(run.output);
    };
  }
  const Result<void> read = read_rest(source, run.buffer, first.value, grid, run.output);
  if (run.options.html)
    append_section_end(run.output.buffer);
  if (!read.ok()) {
    // The rows shown so far go out first, so that on a terminal the message follows them.
    flush(run.output);
    complain(name + ": " + reason(read.failure));
    run.code = kViewerFileFailed;
  }
}

void show_file(Run& run, const std::string& file) {
  Source source;
  const Result<InputFile> opened = open_input(file);
  if (!opened.ok()) {
    complain(shown_name(file) + ": " + reason(opened.failure));
    run.code = kViewerFileFailed;
    return;
  }
  source.file = opened.value;
  show_source(run, source, shown_name(file));
  close_input(source.file);
}

// Shows the bulletins an archive holds, in its order: the entries whose
// first row names the system, which leaves the month's log out.
void show_archive(Run& run, const ArchivedMonth& archive) {
  ZipReading zip;
  const Result<std::vector<std::string>> names = open_zip_reading(archive.path, zip);
  if (!names.ok()) {
    complain(archive.path + ": " + reason(names.failure));
    run.code = kViewerFileFailed;
    return;
  }
  for (size_t i = 0; i < names.value.size() && !run.output.failed; ++i) {
    const std::string name = archive.path + ": " + names.value[i];
    Result<void> opened = open_zip_entry(zip, i);
    Source source;
    source.zip = &zip;
    // The look that picks the bulletins always detects the format; a format from the command line
    // applies only when show_source reads the entry.
    Result<FirstBlock> first = opened.ok() ? read_first_block(source, run.buffer, std::nullopt)
                                           : Result<FirstBlock>(opened.failure);
    if (!first.ok()) {
      complain(name + ": " + reason(first.failure));
      run.code = kViewerFileFailed;
      continue;
    }
    if (!is_bulletin(first.value.facts))
      continue;
    // The first look has moved on through the entry, and show_source fills the block buffer anew.
    opened = open_zip_entry(zip, i);  // read again from its start, as it is shown
    if (opened.ok())
      show_source(run, source, names.value[i]);
  }
  close_zip_reading(zip);
}

// Lists the archives that can be read; one that cannot is named on
// standard error.
void list_archives(Run& run, const std::vector<ArchivedMonth>& archives) {
  std::string& out = run.output.buffer;
  out += "Archived months:\n";
  for (const ArchivedMonth& archive : archives) {
    ZipReading zip;
    const Result<std::vector<std::string>> names = open_zip_reading(archive.path, zip);
    // Opening is the whole test of an archive here; no entry is read, so it can be closed before
    // the result is looked at.
    close_zip_reading(zip);
    if (!names.ok()) {
      flush(run.output);
      complain(archive.path + ": " + reason(names.failure));
      run.code = kViewerFileFailed;
      continue;
    }
    out += "  ";
    // Five blanks take the place of MM-YY, and the name below is padded to ten, so "Dec 2026" gets
    // two more blanks and the paths line up.
    out += archive.month.empty() ? std::string("     ") : archive.month;
    out += "  ";
    std::string name = archive.month.empty() ? std::string() : month_name(archive.month);
    name.resize(10, ' ');
    out += name;
    out += archive.path;
    out += '\n';
  }
}

// The title of a page of several files: the system name of the first that
// names one, as far as the first block of each regular file tells.
std::string title_of(Run& run, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // What is read here is read again when the file is shown. A pipe would have lost its first
    // block by then, so it is left out of the title.
    if (!is_regular_file(file))
      continue;
    Source source;
    const Result<InputFile> opened = open_input(file);
    // Passed over without a message, as show_file opens the file again and reports the failure
    // then.
    if (!opened.ok())
      continue;
    source.file = opened.value;
    const Result<FirstBlock> first = read_first_block(source, run.buffer, run.options.format);
    close_input(source.file);
    if (first.ok() && !first.value.facts.system.empty())
      return first.value.facts.system + " bulletins";
  }
  return "Bulletins";
}

int run_files(Run& run) {
  std::vector<std::string> files;
  std::vector<ArchivedMonth> archives;
  for (const std::string& file : run.options.files) {
    if (is_archive_name(file))
      archives.push_back({file, archive_month(file)});
    else
      files.push_back(file);
  }
  // Stable, so archives with the same sort key stay in the order of the command line.
  std::stable_sort(archives.begin(), archives.end(),
                   [](const ArchivedMonth& a, const ArchivedMonth& b) {
                     return month_sort_key(a.month) < month_sort_key(b.month);
                   });

  if (!run.options.html) {
    for (const std::string& file : files) {
      if (run.output.failed)
        break;
      show_file(run, file);
    }
    if (!archives.empty() && !run.output.failed) {
      if (run.options.month.empty()) {
        list_archives(run, archives);
      } else {
        bool found = false;
        for (const ArchivedMonth& archive : archives) {
          // The loop does not stop at a match: two archives of the same month are both shown.
          // `found` records that an archive had the month, even if it could not be read.
          if (archive.month == run.options.month && !run.output.failed) {
            show_archive(run, archive);
            found = true;
          }
        }
        if (!found) {
          flush(run.output);
          complain("no archive holds the month " + run.options.month);
          run.code = kViewerFileFailed;
        }
      }
    }
    flush(run.output);
    return run.output.failed ? kViewerFileFailed : run.code;
  }

  // A single file needs no look ahead for its title: the page start waits in start_page until the
  // first block is in, so standard input can be shown as a page too.
  if (files.size() == 1 && archives.empty()) {
    run.start_page = [&run](const FileFacts& facts, const std::string& name) {
      append_page_start(run.output.buffer, single_title(facts, name));
    };
    show_file(run, files[0]);
    if (run.start_page)  // the file was not read: the page has its name
      append_page_start(run.output.buffer, shown_name(files[0]));
    append_page_end(run.output.buffer);
    flush(run.output);
    return run.output.failed ? kViewerFileFailed : run.code;
  }
  append_page_start(run.output.buffer, title_of(run, files));
  // The board's history first: its monthly totals (a regular file whose
  // first block is a totals file) and its archived months.
  std::vector<std::string> totals;
  std::vector<std::string> current;
  for (const std::string& file : files) {
    bool is_totals = false;
    // Totals files are set apart only when there is a history section to put them in. Without
    // archives the files stay in the order given, as do those that cannot be opened, which
    // show_file reports later.
    if (!archives.empty() && is_regular_file(file)) {
      Source source;
      const Result<InputFile> opened = open_input(file);
      if (opened.ok()) {
        source.file = opened.value;
        const Result<FirstBlock> first = read_first_block(source, run.buffer, run.options.format);
        is_totals = first.ok() && !first.value.facts.totals.months.empty();
        close_input(source.file);
      }
    }
    (is_totals ? totals : current).push_back(file);
  }
  if (!archives.empty()) {
    append_history_start(run.output.buffer);
    for (const std::string& file : totals)
      show_file(run, file);
    append_archives_start(run.output.buffer);
    for (const ArchivedMonth& archive : archives) {
      // The month's start and end are written around show_archive whatever it returns from, so an
      // unreadable archive leaves an empty month and the page stays well formed.
      append_month_start(run.output.buffer, archive.month, archive.path);
      show_archive(run, archive);
      append_month_end(run.output.buffer);
    }
    append_history_end(run.output.buffer);
  }
  for (const std::string& file : current) {
    if (run.output.failed)
      break;
    show_file(run, file);
  }
  append_page_end(run.output.buffer);
  flush(run.output);
  return run.output.failed ? kViewerFileFailed : run.code;
}

// An error outranks --help and --version, wherever they stand on the command line, and help
// outranks version. The terminal is probed only once there is something to show.
int run_checked(const std::vector<std::string>& args) {
  Run run;
  run.options = parse_viewer_options(args);
  ViewerOptions& options = run.options;
  if (!options.error.empty()) {
    complain(options.error);
    // Standard error is the last place to say anything: the exit code
    // tells the usage error all the same.
    (void)write_all(2, viewer_usage());
    return kViewerUsage;
  }
  if (options.help) {
    run.output.buffer = viewer_usage();
    flush(run.output);
    return run.output.failed ? kViewerFileFailed : kViewerOk;
  }
  if (options.version) {
    run.output.buffer = std::string(kViewerName) + " " + kViewerVersion + "\n";
    flush(run.output);
    return run.output.failed ? kViewerFileFailed : kViewerOk;
  }
  if (options.files.empty())
    options.files.push_back("-");
  run.host = probe_output();
  return run_files(run);
}

}  // namespace

ViewerOptions parse_viewer_options(const std::vector<std::string>& args) {
  ViewerOptions options;
  bool files_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as files. After "--" so does everything else, a
    // second "--" included.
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
    } else if (arg.rfind("--month=", 0) == 0) {
      if (!take_month(options, arg.substr(8)))
        return options;
    } else if (arg == "--month") {
      if (i + 1 == args.size()) {
        options.error = arg + " needs a month as MM-YY";
        return options;
      }
      // Takes the next argument whatever it looks like: in "--month --html" the month is "--html",
      // which take_month turns away. The test above keeps the index within the arguments.
      if (!take_month(options, args[++i]))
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
  // Tested after the loop, since the two options may come in either order.
  if (options.html && !options.month.empty())
    options.error = "--month shows a month on the terminal; the page holds every month";
  return options;
}

// Goes to standard output for --help and to standard error after a usage error. It is written by
// hand, so a change to the options in parse_viewer_options or to the exit codes has to be made
// here too.
std::string viewer_usage() {
  return "Usage: lumivard [--format FORMAT] [--html] [FILE...]\n"
         "       lumivard --month MM-YY [--format FORMAT] FILE...\n"
         "       lumivard -h | --help | --version\n"
         "Shows bulletins as a caller sees them: the colours of their @X codes or\n"
         "ANSI escapes, code page 437 in the terminal's character set. A monthly\n"
         "totals file (.TOT) gets a chart of its months above its text.\n"
         "\n"
         "Options:\n"
         "  -f, --format FORMAT  read every file in FORMAT: PCB, PCB2, ANSI, ANSI2,\n"
         "                       ASCII or ASCII2 (default: recognised from the bytes)\n"
         "      --html           write one web page with all the files instead\n"
         "      --month MM-YY    show the bulletins of that month from its archive\n"
         "                       (VT*.ZIP) instead of the list of archived months\n"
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
         "  FILE                 a bulletin, a monthly totals file or a month's archive\n"
         "                       (VT*.ZIP), only read; with no FILE, or when FILE is\n"
         "                       -, standard input is read\n"
         "\n"
         "Exit status:\n"
         "  0                    every file was shown\n"
         "  1                    a file could not be read (the others were shown), or\n"
         "                       standard output could not be written\n"
         "  2                    a usage error: this text goes to standard error\n"
         "  3                    out of memory\n"
         "\n"
         "See lumivard(1).\n";
}

int run_viewer(const std::vector<std::string>& args) {
  try {
    return run_checked(args);
  } catch (const std::bad_alloc&) {
    // By now run_checked has been unwound and its buffers freed, which leaves memory for the
    // message. Output that was still in the buffer is dropped with them.
    complain("out of memory");
    return kViewerNoMemory;
  }
}
