// No bulletin takes the place of a file the run needs. A bulletin path, from
// the configuration or from the networks list, is checked before the
// bulletin is written; one that names such a file ends the run with
// "<bulletin> would overwrite <file>" (file names with their extensions).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "status/step_outcome.h"

// The files of a run, as the configuration names them, that no bulletin
// may overwrite.
struct GuardedFiles {
  std::string log_path;
  std::string log_dir;  // where the archive is made
  std::string config_path;
  std::string networks_list_file;
  std::string monthly_totals_file;
  // VANTOLE.ERR where the records go and where the exit handler's go.
  std::array<std::string, 2> error_files;
};

// The run terminates when a bulletin written at `bulletin_path` would overwrite a
// file the run reads or appends to: the mail log, the configuration file,
// the error files (PELLIDOR.ERR in the current directory as well), the
// networks list or the network's monthly totals file; or a file the
// programs make in the log's directory: the month's archive VT*.ZIP, a kept
// log VT*.LOG or VT*.L01 to VT*.L99, MAIL.$$$ or LOG.$$$.
StepOutcome check_bulletin_path(const GuardedFiles& files, std::string_view bulletin_path);
