// The idle share of the allowed CPUs between two readings of the kernel's
// per-CPU times: only the CPUs asked about count, iowait is idle, and a CPU
// that is missing or shows no time passed counts as busy.

#include "platform/midi/idle_cores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonavine {
namespace {

// The totals line and two CPUs: user nice system idle iowait irq softirq steal guest guest_nice.
const std::string kBefore =
    "cpu  400 0 100 1500 0 0 0 0 0 0\n"
    "cpu0 200 0 50 750 0 0 0 0 0 0\n"
    "cpu1 200 0 50 750 0 0 0 0 0 0\n"
    "intr 12345 0 0\n"
    "ctxt 999\n";

TEST(IdleCores, CountTheIdleShareOfTheCpusAskedAbout) {
  struct Case {
    const char* what;
    std::string after;
    std::vector<int> cpus;
    double expected;
  };
  const std::vector<Case> cases = {
      {"cpu0 all idle, cpu1 all busy",
       "cpu0 200 0 50 850 0 0 0 0 0 0\ncpu1 290 0 60 750 0 0 0 0 0 0\n", {0, 1}, 1.0},
      {"both half idle, iowait counted idle",
       "cpu0 250 0 50 800 0 0 0 0 0 0\ncpu1 240 0 60 770 30 0 0 0 0 0\n", {0, 1}, 1.0},
      {"only cpu1 asked about", "cpu0 200 0 50 850 0 0 0 0 0 0\ncpu1 275 0 50 775 0 0 0 0 0 0\n", {1}, 0.25},
      {"irq, softirq and steal are busy time",
       "cpu0 200 0 50 810 0 10 10 20 0 0\ncpu1 200 0 50 850 0 0 0 0 0 0\n", {0, 1}, 1.6},
      {"cpu1 gone (offline)", "cpu0 200 0 50 850 0 0 0 0 0 0\n", {0, 1}, 1.0},
      {"cpu2 not in the first reading", "cpu0 200 0 50 850 0 0 0 0 0 0\ncpu2 0 0 0 100 0 0 0 0 0 0\n", {0, 2}, 1.0},
      {"no time passed", kBefore, {0, 1}, 0.0},
      {"an older kernel's four fields", "cpu0 200 0 50 850\ncpu1 200 0 50 850\n", {0, 1}, 2.0},
      {"nothing readable", "", {0, 1}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(idleCoresBetween(kBefore, c.after, c.cpus), c.expected, 1e-9);
  }
}

TEST(IdleCores, TheMachineItselfGivesAShareOfItsAllowedCpus) {
  const std::vector<int> cpus = allowedCpus();
  ASSERT_FALSE(cpus.empty());
  const double idle = idleCoresNow(std::chrono::milliseconds(20));
  EXPECT_GE(idle, 0.0);
  EXPECT_LE(idle, double(cpus.size()) + 1e-9);
}

}  // namespace
}  // namespace sonavine
