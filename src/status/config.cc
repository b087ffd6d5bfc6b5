// The status program's command line and its positional configuration file.
//
// The file holds one value per line, no keys, no comments; only the first
// ten lines count. Each value is cut to its field's length, and reading past
// the end of the file gives empty values. A file the sysop saved in UTF-8 is
// read as the same text in code page 437 (text_encoding.h).
#include "status/config.h"

#include <optional>
#include <string>

#include "common/console.h"
#include "common/dates.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/failure.h"
#include "platform/file_place.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "status/bulletin_paths.h"
#include "status/bulletins/monthly_totals.h"

namespace {

// Turns the command line and a ten-line file into context.config, in an order the steps depend on.
// find_program_dir comes first, since read_configuration puts program_dir before a bare
// configuration file name and error records are written to that directory. read_configuration then
// consumes the file line by line, so the sequence of its calls is the file format.
// check_bulletin_paths works on the finished paths. Failures do not return to the caller: they end
// the process through show_usage_and_stop or terminate, both leaving an error record.
constexpr size_t kPathLength = 128;
constexpr size_t kConfigNameLength = 79;
constexpr size_t kSystemNameLength = 60;
constexpr size_t kNetworkNameLength = 18;
constexpr size_t kLogDirLength = 67;
constexpr size_t kBulletinNameLength = 8;
constexpr size_t kFormatLength = 6;
constexpr size_t kNetworksListLength = 12;

// The length is a maximum: shorter text comes back whole and longer text loses its tail without a
// report. The result is a copy, independent of the view passed in.
std::string cut(std::string_view text, size_t length) {
  return std::string(text.substr(0, length));
}

// The next line's first 200 characters, or an empty value past the end.
std::string_view next_line(TextReader& reader) {
  std::string_view line;
  if (!read_text_line(reader, line))
    return {};
  return line;
}

// The next line naming a file, as the sysop wrote it: a path in UTF-8 names
// the host file of those bytes.
std::string next_path_line(TextReader& reader, size_t length) {
  std::string_view line;
  if (!read_text_line_as_written(reader, line))
    return {};
  return cut(upper_case(line), length);
}

// For display only; the files are opened by their full paths. C:\PCB\BULLETIN12.TXT gives
// BULLETIN.
std::string bulletin_name(std::string_view path) {
  return cut(split_dos_path(path).name, kBulletinNameLength);
}

// Line 10, the networks list file, and the close of the file. The usage
// screen when reading line 10 or closing after it fails; a failed close of a
// nine-line file is an unexpected failure, as a failed read of lines 1 to 9.
StepOutcome read_networks_line(StatusConfig& config, TextReader& reader) {
  bool has_line_10 = false;
  std::string line;
  try {
    has_line_10 = !at_end(reader.lines);
    std::string_view as_written;
    if (has_line_10 && read_text_line_as_written(reader, as_written))
      line = as_written;
  } catch (const ProcessEnd& end) {
    if (end.code == kUserBreak)
      throw;
    return for_failed_call(shows_usage());
  }
  const int close_error = close_reader(reader.lines).failure.code;
  if (!has_line_10)
    return close_error != 0 ? fails_with(close_error) : goes_on();
  if (close_error != 0)
    return for_failed_call(shows_usage());
  config.networks_list_file = cut(upper_case(line), kNetworksListLength);
  return goes_on();
}

// Nothing is put between the two parts, so the text brings its own leading blank.
void write_format_row(Console& console, std::string_view keyword, std::string_view text) {
  write_coloured(console, kWhite, keyword);
  writeln_coloured(console, kYellow, text);
}

void write_entry_row(Console& console, std::string_view label, std::string_view text) {
  write_highlighted(console, label);
  writeln_coloured(console, kYellow, text);
}

}  // namespace

StepOutcome find_program_dir(Console& console, const std::vector<std::string>& args,
                             std::string& program_dir) {
  write_line_end(console);
  write_coloured(console, kLightGreen + kBlink, "Searching!\b\b\b\b\b\b\b\b\b\b");

  // The current directory when it holds the executable, otherwise the
  // board named by VANTOLE, otherwise the current directory when it holds
  // the configuration, otherwise the executable's directory on PATH when
  // it holds it, otherwise the current directory: an installed program
  // keeps no board's files beside itself unless a board is kept there.
  const std::string config_name =
      args.empty() ? std::string() : cut(upper_case(args.front()), kLineBufferSize);
  std::string dir = find_own_directory("vantole", "VANTOLE", config_name);
  if (dir.empty())
    return terminates("VANTOLE.EXE not in current DIR, PATH or Environment");
  // From here on the directory is a DOS path; the path resolver takes "/"
  // and "\" alike. It stays as written, not upper-cased: a host directory
  // that exists under that very name is the one meant, even beside one
  // whose name differs only in case (/x/board and /x/BOARD), and only a
  // name that does not exist as written is matched without regard to case.
  dir = cut(dir, kPathLength);
  if (dir.back() == '/')
    dir.pop_back();
  if (dir.empty() || dir.back() != '\\')
    dir += '\\';
  program_dir = std::move(dir);
  return goes_on();
}

StepOutcome read_configuration(Console& console, const std::vector<std::string>& args,
                               std::string_view program_dir, RecordNames& names,
                               StatusConfig& config) {
  write_coloured(console, kYellow + kBlink, "Configuring!\b\b\b\b\b\b\b\b\b\b\b\b");

  if (args.empty())
    return shows_usage();
  std::string argument = cut(upper_case(args.front()), kLineBufferSize);
  names.config_file_name = cut(argument, kConfigNameLength);
  // A bare file name is looked for beside the executable.
  if (split_dos_path(argument).dir.empty()) {
    argument = cut(std::string(program_dir) + argument, kLineBufferSize);
  }

  TextReader reader;
  if (!open_for_reading(reader.lines, argument).ok())
    return for_failed_call(shows_usage());
  // The configuration is only parsed: a line without an end, however long,
  // costs no memory beyond its first 200 characters. Its encoding is told
  // from the whole file first; a failed read there is a failed read of the
  // first lines.
  if (const int error = start_text(reader, kLineBufferSize).failure.code)
    return fails_with(error);
  config.config_path = argument;
  config.system_name = cut(next_line(reader), kSystemNameLength);
  next_line(reader);  // the second line is read and not used
  config.network_name = cut(next_line(reader), kNetworkNameLength);
  names.network_name = config.network_name;
  config.log_path = next_path_line(reader, kPathLength);
  names.log_path = config.log_path;
  config.log_dir = cut(split_dos_path(config.log_path).dir, kLogDirLength);
  config.import_bulletin_path = next_path_line(reader, kPathLength);
  config.import_bulletin_name = bulletin_name(config.import_bulletin_path);
  config.export_bulletin_path = next_path_line(reader, kPathLength);
  config.export_bulletin_name = bulletin_name(config.export_bulletin_path);
  config.last_import_bulletin_path = next_path_line(reader, kPathLength);
  config.last_import_bulletin_name = bulletin_name(config.last_import_bulletin_path);
  const std::string format_word = upper_case(next_line(reader));
  const std::optional<DisplayFormat> format = display_format_named(cut(format_word, kFormatLength));
  if (!format) {
    return shows_usage(names.config_file_name + " line 8: display format \"" + format_word +
                       "\" is not one of PCB, PCB2, ANSI, ANSI2, ASCII, ASCII2");
  }
  config.display_format = *format;
  config.bright_tone = upper_case(next_line(reader)) != "NORMAL";
  if (StepOutcome line_10 = read_networks_line(config, reader); !line_10.goes_on())
    return line_10;

  config.log_drive = 0;
  if (config.log_path.size() >= 2 && config.log_path[1] == ':') {
    config.log_drive = static_cast<unsigned char>(config.log_path[0]) - 64;
  }

  config.networks_list_enabled = !config.networks_list_file.empty();
  if (!config.networks_list_enabled)
    return goes_on({"NetIndex not found in " + names.config_file_name});
  return goes_on();
}

GuardedFiles guarded_files(const StatusConfig& config,
                           const std::array<std::string, 2>& error_files) {
  return {config.log_path,
          config.log_dir,
          config.config_path,
          config.networks_list_file,
          monthly_totals_file_name(config.network_name),
          error_files};
}

StepOutcome check_bulletin_paths(const GuardedFiles& guarded, const StatusConfig& config) {
  for (const std::string& bulletin : {config.import_bulletin_path, config.export_bulletin_path,
                                      config.last_import_bulletin_path}) {
    if (StepOutcome checked = check_bulletin_path(guarded, bulletin); !checked.goes_on())
      return checked;
  }
  return goes_on();
}

void draw_usage_screen(Console& console) {
  clear_screen(console);

  write_coloured(console, kYellow + kBlink, "Syntax: ");
  write_coloured(console, kWhite, "VANTOLE VANTOLE.CFG");
  write_coloured(console, kYellow, " (");
  write_coloured(console, kLightCyan, "any file name");
  write_coloured(console, kYellow, "). ");
  writeln_coloured(console, kLightGreen, "Format as follows:");
  write_line_end(console);

  write_entry_row(console, "( 1) System Name: ", "Name of the BBS, shown in the bulletins.");
  write_entry_row(console, "( 2) Second Line: ", "Read, but not used.");
  write_entry_row(console,
                  "( 3) Network: ", "Network name (Rime, etc.), case sensitive, 18 characters!");
  write_entry_row(console, "( 4) C:\\HALDO.LOG: ", "Full path and name for Mail Log.");
  write_entry_row(console, "( 5) C:\\BLT1: ", "Full path and name for Import Bulletin.");
  write_entry_row(console, "( 6) C:\\BLT2: ", "Full path and name for Export Bulletin.");
  write_entry_row(console, "( 7) C:\\BLT3: ", "Full path and name for Last Import bulletin.");
  write_entry_row(console, "( 8) Format: ", "Must be one of the following:");
  write_format_row(console, "     PCB", " use PCBoard codes and IBM extended graphic characters.");
  write_format_row(console, "     PCB2",
                   " use PCBoard codes and no IBM extended graphic characters.");
  write_format_row(console, "     ANSI", " use Ansi codes and no IBM extended graphic characters.");
  write_format_row(console, "     ANSI2", " use Ansi codes and IBM extended graphic characters.");
  write_format_row(console, "     ASCII", " no color and no IBM extended graphic characters.");
  write_format_row(console, "     ASCII2", " no color and IBM extended graphic characters.");

  write_highlighted(console, "( 9) Text Tone");
  write_coloured(console, kYellow, " Bright or Normal.");
  writeln_coloured(console, kLightRed, " Default=BRIGHT");
  write_highlighted(console, "(10) VANTOLE.LUP");
  write_highlighted(console, " Networks bulletin file (optional).");
  write_line_end(console);
  write_line_end(console);

  write_coloured(console, kWhite, "PKZIP.EXE");
  write_coloured(console, kYellow, " must be somewhere in your path (");
  write_coloured(console, kLightCyan, "used for rollovers");
  writeln_coloured(console, kYellow, ").");
  console_write(console, "Any errors are written to ");
  write_coloured(console, kWhite, "VANTOLE.ERR");
  write_coloured(console, kYellow, " at location of ");
  write_coloured(console, kWhite, "VANTOLE.EXE");
  writeln_coloured(console, kYellow, "!");
  write_line_end(console);

  write_coloured(console, kLightCyan, "Vantole v3-B");
  write_coloured(console, kBrown, " | ");
  write_coloured(console, kBrown, "Norvix Version ");
  write_coloured(console, kBrown, "| ");
  write_coloured(console, kBrown, "Network mail status bulletins");
  set_colour(console, kWhite);
}
