#include "platform/cores.h"

#include <sched.h>
#include <unistd.h>

int available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0)
      return count;
  }
  // A host with more processors than the set holds refuses the call: ask
  // the number of processors online instead.
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}
