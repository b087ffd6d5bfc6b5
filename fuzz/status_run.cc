// Fuzz target: a whole status run over an arbitrary log. The first byte
// picks the display format and the tone; the rest is the mail log of a
// board in the scratch directory, read by both passes on 08-15-95 at
// 10:00a (support/status_run_clock.cc; a log of an earlier month is
// archived first). Every run ends with a documented exit code, a code
// other than 0 leaves its record, no temporary file is left, and the old
// log's bytes are kept: in the log itself, or, after a rollover, in the
// archive.
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "common/console.h"
#include "fuzz/fuzz_support.h"
#include "platform/run_lock.h"
#include "status/driver.h"
#include "status/run_context.h"
#include "status/run_records.h"

namespace {

using fuzz::require;

constexpr const char* kFormats[] = {"PCB", "PCB2", "ANSI", "ANSI2", "ASCII", "ASCII2"};

void set_up_board() {
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  require(::setenv("TZ", "UTC", 1) == 0);
  ::tzset();
  require(::setenv("DOS_DRIVE_C", dir.c_str(), 1) == 0);
  require(::setenv("VANTOLE", "BIN", 1) == 0);
  ::unsetenv("COMSPEC");
}

// The configuration, with a networks list of one network.
std::string configuration(uint8_t choice) {
  return std::string(
             "Harbour Light BBS\r\nx\r\nRime\r\nC:\\HALDO.LOG\r\nC:\\BLT1\r\nC:\\BLT2\r\n") +
         "C:\\BLT3\r\n" + kFormats[choice % 6] + "\r\n" + (choice & 0x10 ? "BRIGHT" : "NORMAL") +
         "\r\nVANTOLE.LUP\r\n";
}

constexpr std::string_view kNetworksList =
    "IMPORT:C:\\NETIMP\r\nEXPORT:C:\\NETEXP\r\nRime Net\r\nRIME\r\nGENERAL\r\nA\r\n";

bool archived(const fuzz::fs::path& dir) {
  for (const fuzz::fs::directory_entry& entry : fuzz::fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 12 && name.substr(0, 2) == "VT" && name.substr(8) == ".ZIP")
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool board = (set_up_board(), true);
  (void)board;
  if (size < 1)
    return 0;
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  const fuzz::InScratchDir here;
  fuzz::empty_scratch_dir();
  fuzz::fs::create_directory(dir / "BIN");
  fuzz::write_file(dir / "BIN" / "VANTOLE.CFG", configuration(data[0]));
  fuzz::write_file(dir / "VANTOLE.LUP", kNetworksList);
  fuzz::write_file(dir / "HALDO.LOG", log);

  const int descriptors = fuzz::open_descriptors();
  auto context = std::make_unique<RunContext>();
  StatusRecords& records = context->records;
  records.args = {"BIN\\VANTOLE.CFG"};
  fuzz::open_colour_console(records.console);
  int code = run_to_end([&] { run_status(*context); });
  code = exit_handler(records, code);
  release_run_lock(context->lock);  // as the process's end would
  context.reset();
  require(fuzz::open_descriptors() == descriptors);

  require(fuzz::documented_code(code));
  require(code == 0 || !fuzz::read_file(dir / "BIN" / "VANTOLE.ERR").empty() ||
          !fuzz::read_file(dir / "VANTOLE.ERR").empty());
  require(!fuzz::holds_left_overs(dir));
  if (!archived(dir))
    require(fuzz::read_file(dir / "HALDO.LOG") == log);
  if (code == 0)
    require(fuzz::fs::exists(dir / "BLT1") && fuzz::fs::exists(dir / "BLT2"));
  return 0;
}
