#include "common/conference_sort.h"

#include <utility>

#include "common/dates.h"

// The slots themselves are not moved: `order` stands in for them, and a swap
// of two slots is a swap of two entries of `order`. Keys are computed once
// per slot. The pivot is remembered by its slot; keys and names never change
// during the sort, so that is the same as copying the pivot.
//
// Slot numbers are unsigned 16-bit values, as the table's slot numbers are,
// and every comparison of them is unsigned: j may step to L - 1, which is 0
// for L = 1 and ends the partition loop and the left part alike.
std::vector<int> conference_sort_order(const std::string* names, int highest) {
  std::vector<int> order(static_cast<size_t>(highest < 0 ? 0 : highest) + 1);
  for (size_t k = 0; k < order.size(); ++k)
    order[k] = static_cast<int>(k);
  if (highest < 2)
    return order;

  std::vector<std::string> keys(order.size());
  for (int k = 1; k <= highest; ++k)
    keys[static_cast<size_t>(k)] = upper_case(names[k]);
  // Slot a before slot b: by key, and names with equal keys by their exact
  // bytes, so that HARDWARE and Hardware stand in the same order whichever
  // the log named first.
  auto before = [&](int a, int b) {
    const size_t x = static_cast<size_t>(a);
    const size_t y = static_cast<size_t>(b);
    const int by_key = keys[x].compare(keys[y]);
    return by_key != 0 ? by_key < 0 : names[a] < names[b];
  };

  std::vector<std::pair<uint16_t, uint16_t>> stack;
  stack.reserve(static_cast<size_t>(highest));
  stack.emplace_back(uint16_t{1}, static_cast<uint16_t>(highest));
  while (!stack.empty()) {
    auto [low, high] = stack.back();
    stack.pop_back();
    do {
      uint16_t i = low;
      uint16_t j = high;
      const int pivot = order[static_cast<uint16_t>((low + high) / 2)];
      do {
        while (before(order[i], pivot))
          ++i;
        while (before(pivot, order[j]))
          --j;
        if (i <= j) {
          std::swap(order[i], order[j]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (i < high)
        stack.emplace_back(i, high);
      high = j;
    } while (low < high);
  }
  return order;
}
