// The conference sort both programs use: a quicksort without recursion over
// slots 1..highest by the upper-cased name. Its exact sequence of swaps is
// kept, because the order it leaves equal keys in shows in the bulletins and
// summary lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `names` is 1-based (names[0] unused). Returns the permutation: element k
// (1..highest) is the original slot that ends up at position k. Element 0 is 0.
std::vector<int> conference_sort_order(const std::string* names, int highest);
