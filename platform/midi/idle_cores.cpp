/*
 * Turns two snapshots of /proc/stat into per-CPU tick counts and sums the idle part of the ticks
 * that passed between them. idleCoresNow fixes the CPU list first, takes the snapshots around a
 * sleep and hands all three to idleCoresBetween, which does no I/O and so works on plain strings.
 * The counters are running totals, so only their differences matter.
 */
#include "platform/midi/idle_cores.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace sonavine {

namespace {

struct CpuTimes {
  uint64_t idle = 0;
  uint64_t total = 0;
};

// cpuN user nice system idle iowait irq softirq steal ... (guest time is
// inside user already).
std::map<int, CpuTimes> cpuTimes(const std::string& stat) {
  std::map<int, CpuTimes> times;
  std::istringstream lines(stat);
  for (std::string line; std::getline(lines, line);) {
    // The digit test drops the summary line "cpu ", which has a space in fourth place.
    if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 || line[3] < '0' || line[3] > '9') continue;
    std::istringstream fields(line.substr(3));
    int cpu = -1;
    fields >> cpu;
    uint64_t v[8] = {};
    int read = 0;
    while (read < 8 && fields >> v[read]) ++read;
    if (cpu < 0 || read < 4) continue;
    CpuTimes& t = times[cpu];
    t.idle = v[3] + v[4];
    for (int i = 0; i < read; ++i) t.total += v[i];
  }
  return times;
}

std::string procStat() {
  std::ifstream in("/proc/stat");
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

}  // namespace

std::vector<int> allowedCpus() {
  std::vector<int> cpus;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the list
  // from being empty.
  if (cpus.empty())
    for (unsigned cpu = 0; cpu < std::max(1u, std::thread::hardware_concurrency()); ++cpu) cpus.push_back(int(cpu));
  return cpus;
}

double idleCoresBetween(const std::string& before, const std::string& after, const std::vector<int>& cpus) {
  const auto a = cpuTimes(before);
  const auto b = cpuTimes(after);
  double idle = 0;
  for (int cpu : cpus) {
    const auto x = a.find(cpu);
    const auto y = b.find(cpu);
    // The values are unsigned: a counter that went back would wrap to a huge difference, and equal
    // totals would divide by zero.
    if (x == a.end() || y == b.end() || y->second.total <= x->second.total || y->second.idle < x->second.idle)
      continue;
    const double passed = double(y->second.total - x->second.total);
    // With 100 ticks passed and 75 of them idle, the CPU adds 0.75.
    idle += std::min(1.0, double(y->second.idle - x->second.idle) / passed);
  }
  return idle;
}

double idleCoresNow(std::chrono::milliseconds look) {
  const std::vector<int> cpus = allowedCpus();
  const std::string before = procStat();
  if (before.empty()) return double(cpus.size());
  std::this_thread::sleep_for(look);
  const std::string after = procStat();
  if (after.empty()) return double(cpus.size());
  return idleCoresBetween(before, after, cpus);
}

}  // namespace sonavine
