// The status run target's clock. The run reads "today" once through the C
// library's clock: a fixed moment makes every input's run the same at any
// hour. Kept in a file of its own, apart from the target, because it takes
// the place of the C library's time() for everything linked with it.
#include <ctime>

extern "C" time_t time(time_t* out) {
  constexpr time_t kTuesday15August1995At10 = 808480800;
  if (out)
    *out = kTuesday15August1995At10;
  return kTuesday15August1995At10;
}
