// Figures for quivelda-cli render as a user runs it, process against
// process, in pairs run one after the other so a busy machine weighs on
// both alike: the demo to WAV against the synthesiser's own command-line
// tool on the same MIDI file and soundfont; 16 busy tracks with the thread
// count the render chooses against one thread and against that tool on
// the MIDI file the render recorded, and at 1, 2, 4 and 8 threads, beside
// what one meeting of threads costs here; the peak memory of a WAV render at
// two lengths; the load average before and after.
// Prints figures; asserts nothing. Usage: render_bench [PAIRS] [MINUTES] [keep]

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/busy_tracks.h"
#include "engine/composition_model.h"
#include "engine/quiet_shell.h"
#include "engine/shell.h"
#include "files/composition_file.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/monotonic_clock.h"

namespace sonavine {
namespace {

struct Run {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// The command's wall time and peak resident memory; its output is dropped.
Run timed(const std::vector<std::string>& argv) {
  const int64_t t0 = monotonicNow();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {(monotonicNow() - t0) / 1e9, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

const std::string kCli = SONAVINE_BINARY_DIR "/bin/quivelda-cli";

// Pairs of runs of a and b in turn; the ratio of b's time to a's.
void pairs(const char* what, const std::vector<std::string>& a, const char* aName, const std::vector<std::string>& b,
           const char* bName, int count) {
  std::vector<double> ta, tb, ratio;
  for (int i = 0; i < count; ++i) {
    const Run ra = timed(a);
    const Run rb = timed(b);
    if (!ra.ok || !rb.ok) {
      std::printf("%s: a run failed (%s %s, %s %s)\n", what, aName, ra.ok ? "ok" : "failed", bName,
                  rb.ok ? "ok" : "failed");
      return;
    }
    ta.push_back(ra.seconds);
    tb.push_back(rb.seconds);
    ratio.push_back(rb.seconds / ra.seconds);
  }
  std::printf("%s: %s %.2f s, %s %.2f s (medians of %d pairs); %s is %.2f x as fast (pairs:", what, aName,
              median(ta), bName, median(tb), count, aName, median(ratio));
  for (double r : ratio) std::printf(" %.2f", r);
  std::printf(")\n");
}

// Other work on the machine weighs on every figure: say how much there was.
std::string loadAverage() {
  double load[3] = {};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

// What one meeting of a synthesiser's threads costs on this machine: the
// calling thread wakes `threads - 1` sleeping workers through a condition
// variable and waits until each has answered, as the synthesiser's mixer
// does once a render call. A gap of busy work between meetings lets the
// workers fall asleep again. Median and 99th percentile, in microseconds.
std::pair<double, double> meetingCost(int threads, int meetings) {
  std::mutex mutex;
  std::condition_variable wake, answered;
  int64_t round = 0;
  int answers = 0;
  bool quit = false;
  std::vector<std::thread> workers;
  for (int i = 1; i < threads; ++i)
    workers.emplace_back([&] {
      int64_t seen = 0;
      std::unique_lock lock(mutex);
      while (true) {
        wake.wait(lock, [&] { return quit || round != seen; });
        if (quit) return;
        seen = round;
        if (++answers == threads - 1) answered.notify_one();
      }
    });
  std::vector<double> costs;
  for (int m = 0; m < meetings; ++m) {
    const int64_t gap = monotonicNow() + 40'000;
    while (monotonicNow() < gap) {
    }
    const int64_t t0 = monotonicNow();
    {
      std::unique_lock lock(mutex);
      answers = 0;
      ++round;
      wake.notify_all();
      answered.wait(lock, [&] { return answers == threads - 1; });
    }
    costs.push_back((monotonicNow() - t0) / 1e3);
  }
  {
    std::lock_guard lock(mutex);
    quit = true;
  }
  wake.notify_all();
  for (std::thread& w : workers) w.join();
  std::sort(costs.begin(), costs.end());
  return {costs[costs.size() / 2], costs[costs.size() * 99 / 100]};
}

void writeBusyTracks(const std::string& path, int minutes, int16_t unitTime) {
  QuietShell shell;
  CompositionModel model(shell);
  model.initComposition();
  composeBusyTracks(model, minutes * 600, unitTime);
  saveComposition(model, path);
}

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  using namespace sonavine;
  const int count = argc > 1 ? std::atoi(argv[1]) : 3;
  const int minutes = argc > 2 ? std::atoi(argv[2]) : 2;
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) {
    std::printf("no soundfont\n");
    return 0;
  }
  // A folder of our own, made fresh: compositions go by short names in the
  // current directory, as the program takes them.
  char folder[] = "/tmp/sonavine-render-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  std::error_code error;
  std::filesystem::copy_file(SONAVINE_SOURCE_DIR "/demo/CPPP1.SON", dir + "/CPPP1.SON", error);
  if (error || chdir(dir.c_str()) != 0) return 1;
  const std::string demo = "CPPP1.SON";
  std::printf("cores this process may use: %d; load average %s\n", FluidSynthRenderer::machineCores(),
              loadAverage().c_str());

  // The MIDI file the other tool plays is the one our render records.
  timed({kCli, "render", demo, "demo.mid"});
  pairs("demo to WAV", {kCli, "render", demo, "ours.mid", "--wav", "ours.wav"}, "quivelda-cli",
        {"fluidsynth", "-ni", "-F", "theirs.wav", soundfont, "demo.mid"}, "fluidsynth -ni -F", count);

  for (const auto& [unit, name] : {std::pair<int16_t, const char*>{1, "units of 11 ms"}, {30, "units of 301 ms"}}) {
    const std::string busy = unit == 1 ? "BUSY.SON" : "SPARSE.SON";
    writeBusyTracks(busy, minutes, unit);
    const std::string what = "16 tracks, " + std::string(name) + ", " + std::to_string(minutes) + " min to WAV";
    pairs(what.c_str(), {kCli, "render", busy, "busy.mid", "--wav", "busy.wav"}, "default threads",
          {kCli, "render", busy, "busy1.mid", "--wav", "busy1.wav", "--threads", "1"}, "--threads 1",
          count);
    // The other tool on the MIDI file the render above recorded.
    pairs((what + ", against the other tool").c_str(), {kCli, "render", busy, "busy.mid", "--wav", "busy.wav"},
          "quivelda-cli", {"fluidsynth", "-ni", "-F", "theirs.wav", soundfont, "busy.mid"}, "fluidsynth -ni -F",
          count);
  }

  // How the dense piece's render scales: each count once a round, the
  // rounds in turn so the machine's load weighs on every count alike.
  {
    const std::vector<int> counts = {1, 2, 4, 8};
    std::vector<std::vector<double>> times(counts.size());
    for (int round = 0; round < count; ++round)
      for (size_t i = 0; i < counts.size(); ++i) {
        const Run r = timed({kCli, "render", "BUSY.SON", "busyn.mid", "--wav", "busyn.wav", "--threads",
                             std::to_string(counts[i])});
        if (r.ok) times[i].push_back(r.seconds);
      }
    std::printf("16 tracks, units of 11 ms, by --threads (medians of %d):", count);
    for (size_t i = 0; i < counts.size(); ++i)
      std::printf(" %d: %.2f s (%.2f x)", counts[i], median(times[i]),
                  median(times[i]) > 0 ? median(times[0]) / median(times[i]) : 0.0);
    std::printf("\n");
    // What the threads have to share out: about one thread's time for a
    // 64-frame block (the render's tail counts in), against the machine's
    // price of one meeting of them.
    const double blocks = minutes * 60.0 * 44100 / 64;
    std::printf("  one thread's time a 64-frame block: %.0f us; one meeting of the threads (median, p99):",
                median(times[0]) * 1e6 / blocks);
    for (int threads : {2, 4, 8}) {
      const auto [p50, p99] = meetingCost(threads, 5000);
      std::printf(" %d: %.0f us, %.0f us", threads, p50, p99);
    }
    std::printf("\n");
  }

  // Memory: the same tracks at two lengths; a streamed render holds the same.
  for (int length : {minutes, 5 * minutes}) {
    const std::string busy = "LONG.SON";
    writeBusyTracks(busy, length, 1);
    const Run r = timed({kCli, "render", busy, "long.mid", "--wav", "long.wav"});
    std::printf("peak memory, %d min 16-track WAV: %.1f MB (%.1f s%s)\n", length, r.peakKb / 1024.0, r.seconds,
                r.ok ? "" : ", failed");
  }
  std::printf("load average at the end: %s\n", loadAverage().c_str());
  // "keep" leaves the files for a closer look.
  if (argc > 3 && std::string(argv[3]) == "keep")
    std::printf("the files are in %s\n", dir.c_str());
  else
    std::filesystem::remove_all(dir, error);
  return 0;
}
