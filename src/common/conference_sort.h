// The conference sort both programs use: a quicksort without recursion over
// slots 1..highest by the upper-cased name, and names whose upper-cased
// forms are equal (HARDWARE, Hardware) by their exact bytes. As the names of
// a table differ, the order they end in depends on the names alone, not on
// the order the log brought them in: a trimmed log's conferences stand in
// the bulletins as the old log's did.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// `names` is 1-based (names[0] unused). Returns the permutation: element k
// (1..highest) is the original slot that ends up at position k. Element 0 is 0.
std::vector<int> conference_sort_order(const std::string* names, int highest);

// Sorts slots 1..highest of `names` and of every count array in `counts`
// (each 1-based like the names, moving with its name).
template <typename... Counts>
void sort_conference_slots(std::string* names, int highest, Counts*... counts) {
  if (highest < 1)
    return;
  const std::vector<int> order = conference_sort_order(names, highest);
  const size_t slots = static_cast<size_t>(highest) + 1;
  std::vector<std::string> sorted_names(slots);
  for (size_t k = 1; k < slots; ++k)
    sorted_names[k] = std::move(names[order[k]]);
  for (size_t k = 1; k < slots; ++k)
    names[k] = std::move(sorted_names[k]);
  auto sort_counts = [&](auto* column) {
    std::vector<std::remove_reference_t<decltype(column[0])>> sorted(slots);
    for (size_t k = 1; k < slots; ++k)
      sorted[k] = column[order[k]];
    for (size_t k = 1; k < slots; ++k)
      column[k] = sorted[k];
  };
  (sort_counts(counts), ...);
}
