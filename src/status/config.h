// The status program's command line and positional configuration file,
// turned into StatusConfig, and two of the ways set-up can fail: the usage
// screen and the search for the program's own directory. A configuration,
// line by line:
//
//   Lighthouse Cove BBS     the system name, shown in the bulletins
//   (anything)              read and not used
//   MetroNet                the network name
//   C:\MAIL\HALDO.LOG       the mail log
//   C:\PCB\BLT1             the Import bulletin
//   C:\PCB\BLT2             the Export bulletin
//   C:\PCB\BLT3             the Last-import bulletin
//   PCB                     the display format
//   NORMAL                  the tone: NORMAL, or bright for anything else
//   VANTOLE.LUP             the networks list file (optional)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "status/bulletin_paths.h"
#include "status/bulletins/style.h"
#include "status/step_outcome.h"

struct Console;

// What the run's records name, set as the configuration is read: a record
// written before a value is read shows it empty.
struct RecordNames {
  std::string config_file_name;  // at most 79, the first argument upper-cased
  std::string network_name;      // line 3 of the configuration
  std::string log_path;          // line 4
};

// The configuration's values; the program's directory and the configuration
// file's name, which the records name, are the driver's.
struct StatusConfig {
  std::string config_path;   // the file read: config_file_name, beside the executable when bare
  std::string system_name;   // line 1, at most 60, case kept
  std::string network_name;  // line 3, at most 18, case kept
  std::string log_path;      // line 4, upper case, at most 128
  std::string log_dir;       // drive and directory of log_path with its "\", at most 67
  int log_drive = 0;         // 0 current drive, 1 A, 2 B, 3 C ...
  std::string import_bulletin_path;       // line 5
  std::string export_bulletin_path;       // line 6
  std::string last_import_bulletin_path;  // line 7
  std::string import_bulletin_name;       // file names without directory and extension, at most 8
  std::string export_bulletin_name;
  std::string last_import_bulletin_name;
  DisplayFormat display_format = DisplayFormat::kPcb;  // line 8
  bool bright_tone = true;                             // line 9 is not exactly "NORMAL"
  std::string networks_list_file;                      // line 10, optional, at most 12
  bool networks_list_enabled = false;
};

// Sets `program_dir`, where a bare configuration name is looked for and the
// error records go: the current directory when it holds the executable,
// otherwise the directory the VANTOLE variable names, otherwise the
// directory of the executable found on PATH, shown searched for on
// `console`. `args` are the command line's arguments. The run terminates
// when none gives one.
StepOutcome find_program_dir(Console& console, const std::vector<std::string>& args,
                             std::string& program_dir);

// Fills `config` from the file the first of `args` names (a bare name
// beside the executable in `program_dir`), and `names` as their lines are
// read. A command-line or configuration error ends the run through the
// usage screen; a configuration without a networks list is noted.
StepOutcome read_configuration(Console& console, const std::vector<std::string>& args,
                               std::string_view program_dir, RecordNames& names,
                               StatusConfig& config);

// The files of this configuration that no bulletin may overwrite
// (bulletin_paths.h), beside the error files `error_files`.
GuardedFiles guarded_files(const StatusConfig& config,
                           const std::array<std::string, 2>& error_files);

// Terminates when one of the three bulletins of the configuration would
// overwrite a file the run needs, before anything is written.
StepOutcome check_bulletin_paths(const GuardedFiles& guarded, const StatusConfig& config);

// Clears the screen and draws the usage screen from its top-left corner.
void draw_usage_screen(Console& console);
