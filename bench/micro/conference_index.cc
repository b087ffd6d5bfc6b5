// The conference name lookup: names found in a table of 1,500 (the lookup of
// every area line once the month's names are in), and a table filled from
// empty (the first lines of a log).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_index.h"
#include "micro/sample_log.h"

namespace {

constexpr int kNames = 1500;

// The names in the order area lines name them: every name, many times,
// shuffled.
std::vector<std::string_view> lookups(const std::vector<std::string>& names) {
  std::vector<std::string_view> order;
  for (int round = 0; round < 8; ++round)
    order.insert(order.end(), names.begin(), names.end());
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  return order;
}

void BM_FindName(benchmark::State& state) {
  const std::vector<std::string> names = sample_names(kNames);
  ConferenceNames table{};
  ConferenceIndex index;
  int highest_slot = 0;
  for (const std::string& name : names)
    find_or_add_name(index, table, highest_slot, name);
  const std::vector<std::string_view> order = lookups(names);
  for (auto _ : state) {
    int64_t sum = 0;
    for (std::string_view name : order)
      sum += find_name(index, table, name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(order.size()));
}
BENCHMARK(BM_FindName);

void BM_FindOrAddNameFromEmpty(benchmark::State& state) {
  const std::vector<std::string> names = sample_names(kNames);
  const std::vector<std::string_view> order = lookups(names);
  for (auto _ : state) {
    state.PauseTiming();
    ConferenceNames table{};
    ConferenceIndex index;
    int highest_slot = 0;
    state.ResumeTiming();
    for (std::string_view name : order)
      find_or_add_name(index, table, highest_slot, name);
    benchmark::DoNotOptimize(highest_slot);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(order.size()));
}
BENCHMARK(BM_FindOrAddNameFromEmpty);

}  // namespace

BENCHMARK_MAIN();
