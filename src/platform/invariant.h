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

inline constexpr bool kInvariantsChecked = VANTOLE_CHECK_INVARIANTS != 0;

// Where a check stands in the source. The compiler's builtins give the
// caller's place as default arguments (what std::source_location does,
// which the fuzzers' compiler cannot give with this C++ library).
struct CodePlace {
  const char* file;
  unsigned line;
  const char* function;
};

// Writes where the broken check is and aborts the process.
[[noreturn]] void invariant_broken(CodePlace where);

inline void check_invariant(bool holds, const char* file = __builtin_FILE(),
                            unsigned line = __builtin_LINE(),
                            const char* function = __builtin_FUNCTION()) {
  if constexpr (kInvariantsChecked) {
    if (!holds)
      invariant_broken({file, line, function});
  }
}
