// The line reader's search for LFs, 64 bytes at a time, over 1 MiB of log
// lines in memory: the machine's vector path (SSE2, NEON) against the
// portable one. Under emulation (`make bench ARCH=arm64`) only the ratio
// of the two says anything.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "micro/sample_log.h"
#include "platform/lf_bits.h"

namespace {

template <uint64_t (*search)(const char*)>
void search_all(benchmark::State& state) {
  const std::string& text = sample_megabyte();
  for (auto _ : state) {
    uint64_t lfs = 0;
    for (size_t at = 0; at + kLfBlockSize <= text.size(); at += kLfBlockSize)
      lfs += static_cast<uint64_t>(std::popcount(search(text.data() + at)));
    benchmark::DoNotOptimize(lfs);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_LfBitsPortable(benchmark::State& state) {
  search_all<lf_bits_portable>(state);
}
BENCHMARK(BM_LfBitsPortable);

void BM_LfBitsVector(benchmark::State& state) {
  state.SetLabel(std::string(kLfBitsVector));
  search_all<lf_bits_vector>(state);
}
BENCHMARK(BM_LfBitsVector);

}  // namespace

BENCHMARK_MAIN();
