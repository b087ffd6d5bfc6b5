// Checks of what the code relies on and never tests for at run time: the
// order in which range results merge, a range that begins at a dated line,
// an index inside its table, the pieces of a parallel deflate written in
// order, a replacement that is whole before its rename. A broken one is a
// fault of the program, not of its input or its host: it aborts the
// process at once with the place of the check on standard error, so that a
// test, a fuzzer or a sanitizer build stops right there.
//
// The checks run in every build but a release (CMake's Release type: what
// `make install`, `make package` and `make bench` build), where
// check_invariant costs nothing. kInvariantsChecked says which.
#pragma once

#include <source_location>

inline constexpr bool kInvariantsChecked = VANTOLE_CHECK_INVARIANTS != 0;

// Writes where the broken check is and aborts the process.
[[noreturn]] void invariant_broken(std::source_location where);

inline void check_invariant(bool holds,
                            std::source_location where = std::source_location::current()) {
  if constexpr (kInvariantsChecked) {
    if (!holds)
      invariant_broken(where);
  }
}
