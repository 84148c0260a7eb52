#pragma once
// How much of the cores this process may run on lies idle right now, from
// the kernel's per-CPU times over a short look: what threads started now
// would have to themselves. Threads that share a core with a busy machine
// only wait for each other. Holds nothing.

#include <chrono>
#include <string>
#include <vector>

namespace sonavine {

// The CPUs the process may run on (taskset, a container's cpuset), by
// number; at least one.
std::vector<int> allowedCpus();

// The idle share of the given CPUs between two readings of /proc/stat, in
// cores (1.0: one core idle the whole time). A CPU missing from either
// reading, or with no time passed, counts as busy.
double idleCoresBetween(const std::string& before, const std::string& after, const std::vector<int>& cpus);

// Reads /proc/stat twice, `look` apart (the calling thread sleeps meanwhile,
// so its own core counts as idle). Every allowed CPU when /proc/stat cannot
// be read.
double idleCoresNow(std::chrono::milliseconds look);

}  // namespace sonavine
