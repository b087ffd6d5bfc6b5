// bench_asserts: prints whether the programs of this build check their
// invariants (platform/invariant.h), "asserts on" or "asserts off", so that
// the benchmark table says which it measured.
#include <cstdio>

#include "platform/invariant.h"

int main() {
  std::puts(kInvariantsChecked ? "asserts on" : "asserts off");
  return 0;
}
