// Fuzz target: the status program's configuration reader. Any bytes as the
// configuration file: the reader either fills the configuration with values
// inside their documented lengths, or ends the run with the usage screen
// (code 1) and its record; nothing else, and the record stays whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "fuzz/fuzz_support.h"
#include "status/config.h"
#include "status/driver.h"
#include "status/run_records.h"

namespace {

using fuzz::require;

// The executable's directory BIN\ in the scratch directory, which is also
// drive C:, with the mail log C:\HALDO.LOG the seeds name.
void set_up_board() {
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  require(::setenv("DOS_DRIVE_C", dir.c_str(), 1) == 0);
  ::unsetenv("COMSPEC");
  ::unsetenv("VANTOLE");
  fuzz::fs::create_directory(dir / "BIN");
  fuzz::write_file(dir / "HALDO.LOG", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool board = (set_up_board(), true);
  (void)board;
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  const fuzz::InScratchDir here;
  fuzz::write_file(dir / "BIN" / "VANTOLE.CFG",
                   std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::fs::remove(dir / "BIN" / "VANTOLE.ERR");

  StatusRecords records;
  fuzz::open_colour_console(records.console);
  records.clock = {"08-15-95", "Tuesday", "10:00a"};
  records.program_dir = "BIN\\";
  records.args = {"vantole.cfg"};
  StatusConfig config;
  const int code = fuzz::end_code([&] {
    record_outcome(records, read_configuration(records.console, records.args, records.program_dir,
                                               records.names, config));
  });
  require(code == -1 || code == kExitUsage);
  require(records.names.config_file_name == "VANTOLE.CFG");
  if (code == kExitUsage) {
    // The record of the stop: whole lines, between its separators.
    const std::string record = fuzz::read_file(dir / "BIN" / "VANTOLE.ERR");
    require(record.ends_with("\r\n"));
    return 0;
  }
  require(config.system_name.size() <= 60);
  require(config.network_name.size() <= 18);
  require(config.log_path.size() <= 128);
  require(config.log_dir.size() <= 67);
  require(config.import_bulletin_name.size() <= 8);
  require(config.export_bulletin_name.size() <= 8);
  require(config.last_import_bulletin_name.size() <= 8);
  require(config.networks_list_file.size() <= 12);
  require(config.networks_list_enabled == !config.networks_list_file.empty());
  require(records.names.network_name == config.network_name);
  require(records.names.log_path == config.log_path);
  return 0;
}
