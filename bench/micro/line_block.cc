// The block parser's vector pass (src/common/line_block.h) over 1 MiB of
// log lines in memory: the line ends and the area lines' separators of 64
// bytes at a time, the portable pass against the one the machine chooses
// (AVX2 or SSE2 on x86-64, NEON on arm64). Under emulation (`make bench
// ARCH=arm64`) only the ratio of the two says anything.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "common/line_block.h"
#include "micro/sample_log.h"

namespace {

// Marks the text a block of 64 words at a time, as the scan does, and
// counts the marks so that none of the work can be left out.
void mark_all(benchmark::State& state, const LineMarker& marker) {
  const std::string& text = sample_megabyte();
  constexpr size_t kWords = 64;
  std::vector<WordMarks> marks(kWords);
  for (auto _ : state) {
    uint64_t found = 0;
    for (size_t at = 0; at + 64 * kWords <= text.size(); at += 64 * kWords) {
      found += marker.mark(text.data() + at, kWords, marks.data());
      for (const WordMarks& m : marks)
        found += static_cast<uint64_t>(std::popcount(m.lf) + std::popcount(m.dot) +
                                       std::popcount(m.colon));
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(marker.name);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_LineBlockPortable(benchmark::State& state) {
  mark_all(state, line_markers().front());
}
BENCHMARK(BM_LineBlockPortable);

void BM_LineBlockVector(benchmark::State& state) {
  mark_all(state, chosen_line_marker());
}
BENCHMARK(BM_LineBlockVector);

}  // namespace

BENCHMARK_MAIN();
