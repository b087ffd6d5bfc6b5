// bench_build_info: prints whether the build it belongs to compiles its
// asserts in, as the benchmark script reports it beside the build type:
//   asserts off (NDEBUG defined)
// It is compiled with the flags of the programs beside it in the same build
// directory, and linked like them, so a switch that turns the programs'
// asserts on or off turns this line with it.
#include <cstdio>

namespace {

constexpr bool kAssertsOn =
#ifdef NDEBUG
    false;
#else
    true;
#endif

}  // namespace

int main() {
  std::printf("%s\n",
              kAssertsOn ? "asserts on (NDEBUG not defined)" : "asserts off (NDEBUG defined)");
  return 0;
}
