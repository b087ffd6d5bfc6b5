// The mail log's per-line checks: the dated-line test and the two area-line
// parsers, over a mix of import, export and other lines (each parser sees
// lines of its own kind, of the other kind and of neither, as in a pass).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/mail_log.h"
#include "micro/sample_log.h"

namespace {

const std::vector<std::string>& lines() {
  static const std::vector<std::string> sample = sample_lines(1 << 14, sample_names(1500));
  return sample;
}

constexpr int kTextColumn = 19;

void BM_IsDatedLine(benchmark::State& state) {
  for (auto _ : state) {
    int dated = 0;
    for (const std::string& line : lines())
      dated += is_dated_line(line);
    benchmark::DoNotOptimize(dated);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines().size()));
}
BENCHMARK(BM_IsDatedLine);

void parse_all(benchmark::State& state, Direction direction) {
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& line : lines()) {
      AreaLine area = parse_area_line(direction, line_buffer(line), kTextColumn);
      sum += area.count + static_cast<int64_t>(area.name.size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines().size()));
}

void BM_ParseImportAreaLine(benchmark::State& state) {
  parse_all(state, Direction::kImport);
}
BENCHMARK(BM_ParseImportAreaLine);

void BM_ParseExportAreaLine(benchmark::State& state) {
  parse_all(state, Direction::kExport);
}
BENCHMARK(BM_ParseExportAreaLine);

}  // namespace

BENCHMARK_MAIN();
