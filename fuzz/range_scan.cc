// Fuzz target: the range scan against one reading. Any bytes as a log,
// split into 1 to 64 ranges: the merged result is the result of counting
// the lines one by one, or it says it is not exact (and then the one by
// one count met what only the sequential scan settles too).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "common/range_scan.h"

namespace {

using fuzz::require;

const RangeScanSettings kSettings{19, "02-03-94", "02-01-94"};

// The lines of `log` up to its first Ctrl-Z, as the line reader reads them.
BothDirections one_by_one(std::string_view log, bool& ctrl_z) {
  RangeCounter counter;
  start_counter(counter, kSettings);
  const size_t z = log.find('\x1a');
  ctrl_z = z != std::string_view::npos;
  log = log.substr(0, z);
  size_t at = 0;
  while (at < log.size()) {
    size_t lf = log.find('\n', at);
    if (lf == std::string_view::npos)
      lf = log.size();
    std::string_view line = log.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    count_both_directions(counter, line_buffer(line));
    at = lf + 1;
  }
  return counter_result(counter);
}

bool same(const BothDirections& a, const BothDirections& b) {
  if (a.lines != b.lines || a.current_date != b.current_date ||
      a.import_of_today != b.import_of_today || a.has_import_time != b.has_import_time ||
      a.import_time_field != b.import_time_field)
    return false;
  for (size_t d = 0; d < 2; ++d) {
    if (a.tallies[d].size() != b.tallies[d].size())
      return false;
    for (size_t i = 0; i < a.tallies[d].size(); ++i) {
      const ConferenceTally& x = a.tallies[d][i];
      const ConferenceTally& y = b.tallies[d][i];
      if (x.name != y.name || x.month_count != y.month_count || x.today_count != y.today_count)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int threads = 1 + data[0] % 64;
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The scan starts at a dated line: the log's own first line stands for it.
  if (log.size() < 6 || log[2] != '-' || log[5] != '-')
    return 0;
  const int fd = memfd_create("log", 0);
  require(fd >= 0);
  require(write(fd, log.data(), log.size()) == static_cast<ssize_t>(log.size()));
  const int64_t end = last_line_end(fd, 0, static_cast<int64_t>(log.size()));
  require(end >= 0 && end <= static_cast<int64_t>(log.size()));
  bool ctrl_z = false;
  const BothDirections expected = one_by_one(log.substr(0, static_cast<size_t>(end)), ctrl_z);
  const BothDirections ranges = scan_ranges(fd, 0, end, kSettings, threads);
  close(fd);
  if (ranges.exact)
    require(expected.exact && !ctrl_z && same(expected, ranges));
  else
    require(!expected.exact || ctrl_z);
  return 0;
}
