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

#include <cstdint>
#include <string>
#include <string_view>

#include "status/bulletin_paths.h"
#include "status/bulletins/style.h"

struct Console;
struct StatusRecords;

// The configuration's values; the program's directory and the configuration
// file's name, which the records name, are in StatusRecords.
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

// Fills the records' program_dir, where a bare configuration name is looked
// for and the error records go: the current directory when it holds the
// executable, otherwise the directory the VANTOLE variable names, otherwise
// the directory of the executable found on PATH; terminates when none gives
// one.
void find_program_dir(StatusRecords& records);

// Fills StatusConfig from the file the first argument names, and the
// records' config_file_name, network_name and log_path as their lines are
// read. Ends the process through the usage screen on a command-line or
// configuration error.
void read_configuration(StatusRecords& records, StatusConfig& config);

// The files of this configuration that no bulletin may overwrite
// (bulletin_paths.h).
GuardedFiles guarded_files(const StatusConfig& config);

// Terminates when one of the three bulletins of the configuration would
// overwrite a file the run needs, before anything is written.
void check_bulletin_paths(StatusRecords& records, const StatusConfig& config);

// Clears the screen and draws the usage screen from its top-left corner.
void draw_usage_screen(Console& console);

// The usage screen, an error record, exit code 1.
[[noreturn]] void show_usage_and_stop(StatusRecords& records);
