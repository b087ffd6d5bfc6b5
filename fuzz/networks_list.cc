// Fuzz target: the networks list reader. The first byte picks the pass, the
// display format and the tone; the rest is the networks list file. Each
// block's bulletin is written whole or recorded as one that cannot be
// created, a path over a file the run needs ends the run with code 1, and
// nothing else ends it but totals past 32 bits (215); no temporary file is
// left.
//
// The list names the files it writes. So that no input can write outside the
// scratch directory, inputs whose IMPORT: or EXPORT: paths hold a directory
// separator or a drive other than C: (the scratch directory), or name "." or
// "..", are passed over.
//
// A list in UTF-8 is read in code page 437, where a path's characters
// beyond ASCII have other bytes, or are "?": a file is one the list names
// when the two names agree in their ASCII, each run of other bytes and "?"
// standing for any such run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/console.h"
#include "fuzz/fuzz_support.h"
#include "status/bulletin_paths.h"
#include "status/bulletins/networks_bulletins.h"
#include "status/driver.h"
#include "status/log/conference_table.h"
#include "status/run_records.h"

namespace {

using fuzz::require;

// Every path that follows "IMPORT:" or "EXPORT:" anywhere in the list (in any
// case, up to the line's end) names a file of the scratch directory; their
// names, upper-cased, go into `names`.
bool writes_only_here(std::string_view list, std::vector<std::string>& names) {
  const std::string upper = fuzz::upper_cased(list);
  for (std::string_view word : {"IMPORT:", "EXPORT:"}) {
    for (size_t at = upper.find(word); at != std::string::npos; at = upper.find(word, at + 1)) {
      std::string_view path = std::string_view(upper).substr(at + word.size());
      path = path.substr(0, path.find_first_of("\r\n\x1a"));
      if (path.size() >= 2 && path[0] == 'C' && path[1] == ':')
        path.remove_prefix(2);
      if (path.find_first_of("\\/:") != std::string_view::npos)
        return false;
      if (path.find_first_not_of(". ") == std::string_view::npos)
        return false;  // "", ".", "..", and the like
      names.emplace_back(path);
    }
  }
  return true;
}

// A name with each run of bytes beyond ASCII and "?" as one "?".
std::string ascii_skeleton(std::string_view name) {
  std::string skeleton;
  for (char c : name) {
    const bool other = static_cast<unsigned char>(c) >= 0x80 || c == '?';
    if (!other)
      skeleton += c;
    else if (skeleton.empty() || skeleton.back() != '?')
      skeleton += '?';
  }
  return skeleton;
}

struct Board {
  std::unique_ptr<ConferenceTable> table = std::make_unique<ConferenceTable>();
  GuardedFiles guarded{"C:\\HALDO.LOG", "C:\\",     "C:\\BIN\\VANTOLE.CFG",
                       "VANTOLE.LUP",   "RIME.TOT", {"VANTOLE.ERR", "VANTOLE.ERR"}};
};

// A table as a pass leaves it: sorted, with the pass's counts.
Board make_board() {
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  require(::setenv("DOS_DRIVE_C", dir.c_str(), 1) == 0);
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    if (drive != 'C')
      ::unsetenv((std::string("DOS_DRIVE_") + drive).c_str());
  }
  Board board;
  const struct {
    const char* name;
    int32_t month;
    int32_t today;
  } conferences[] = {
      {"GENERAL", 20, 3},   {"RIME", 7, 7},       {"RIME.NEWS", 1234, 0},
      {"BETA", 0, 0},       {"zeta", 99999, 12},  {"FIDO.SYSOP", 4000, 4000},
      {"ILINK-PROG", 3, 1}, {"A", 2000000000, 5}, {"ABCDEFGHIJKLMNOPQRSTUVWX", 1, 1}};
  for (const auto& c : conferences) {
    const int slot = find_or_add_conference(*board.table, c.name);
    require(slot > 0);
    board.table->month_count[static_cast<size_t>(slot)] = c.month;
    board.table->today_count[static_cast<size_t>(slot)] = c.today;
  }
  sort_table(*board.table);
  return board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Board board = make_board();
  if (size < 1)
    return 0;
  const std::string_view list(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> names = {"VANTOLE.LUP", "VANTOLE.ERR"};
  if (!writes_only_here(list, names))
    return 0;
  const fuzz::fs::path& dir = fuzz::scratch_dir();
  const fuzz::InScratchDir here;
  fuzz::empty_scratch_dir();
  fuzz::write_file(dir / "VANTOLE.LUP", list);

  const Direction direction = data[0] & 1 ? Direction::kExport : Direction::kImport;
  const auto format = static_cast<DisplayFormat>((data[0] >> 1) % 6);
  const BulletinStyle style = display_style(format, (data[0] & 0x10) != 0);
  StatusRecords records;
  fuzz::open_colour_console(records.console);
  records.clock = {"08-15-95", "Tuesday", "10:00a"};
  records.progress_row = 3;
  records.names.network_name = "Rime";
  const TableBulletinText text{"Harbour Light BBS", "Rime",     direction,
                               records.clock,       "08-01-95", "08-15-95"};
  const int code = fuzz::end_code([&] {
    write_networks_bulletins(records, board.guarded,
                             {"VANTOLE.LUP", *board.table, style, text, 76 - (data[0] >> 5)});
  });
  // A network's totals may pass 32 bits: the list may name a conference
  // more than once.
  require(code == -1 || code == kExitUsage || code == kArithmeticOverflow);
  // Only the files the list names (their names perhaps cut where the line
  // buffer ends): no temporary file is left.
  for (const fuzz::fs::directory_entry& entry : fuzz::fs::directory_iterator(dir)) {
    const std::string name = ascii_skeleton(fuzz::upper_cased(entry.path().filename().string()));
    require(std::any_of(names.begin(), names.end(), [&](const std::string& named) {
      return ascii_skeleton(named).starts_with(name);
    }));
  }
  require(fuzz::read_file(dir / "VANTOLE.LUP") == list);
  const std::string record = fuzz::read_file(dir / "VANTOLE.ERR");
  require(code != kExitUsage || !record.empty());
  require(record.empty() || record.ends_with("\r\n"));
  return 0;
}
