// How many threads a job may spread over on this host.
#pragma once

// The processors this process may run on (its affinity mask, which
// taskset, cgroup cpusets and the like narrow), at least 1.
int available_cores();
