// Figures for the play loop: (a) how late each send leaves against its
// tick's ideal moment on the live clock (negative: ahead of it; the loop
// wakes LiveClock::kSendAheadNs before each tick), (b) the CPU a live 16-track
// performance costs, also through the scheduled synthesiser, (c) how fast an
// hour renders on the virtual clock, beside two references for the host's pace.
// Prints figures; asserts nothing.

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/busy_tracks.h"
#include "engine/composition_model.h"
#include "engine/headless_view.h"
#include "engine/midi_output.h"
#include "engine/playback_engine.h"
#include "engine/quiet_shell.h"
#include "engine/random_generator.h"
#include "engine/recorder.h"
#include "engine/shell.h"
#include "platform/midi/fluidsynth_device.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/jack_port_device.h"
#include "platform/midi/live_clock.h"
#include "platform/midi/monotonic_clock.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace sonavine {
namespace {

double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Notes the lateness of every message at the moment it is handed over.
class LatenessDevice : public MidiDevice {
 public:
  explicit LatenessDevice(std::vector<int64_t>& late) : late_(late) {}
  bool send(const uint8_t*, size_t, MidiMoment moment) override {
    if (moment != 0 && late_.size() < late_.capacity()) late_.push_back(monotonicNow() - moment);
    return true;
  }

 private:
  std::vector<int64_t>& late_;
};

// Hands every message to the renderer, which plays it at its frame.
class RendererDevice : public MidiDevice {
 public:
  explicit RendererDevice(FluidSynthRenderer& r) : r_(r) {}
  bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override { return r_.send(bytes, count, moment); }

 private:
  FluidSynthRenderer& r_;
};

class BenchOutputs : public OutputList {
 public:
  explicit BenchOutputs(bool present) : present_(present) {}
  FluidSynthRenderer* renderer = nullptr;
  bool synth = false;  // the scheduled internal synthesiser, heard through JACK
  std::vector<OutputDescription> describe() override {
    if (!present_) return {};
    return {{"bench", OutputTechnology::Synth}};
  }
  std::unique_ptr<MidiDevice> open(unsigned) override {
    if (renderer) return std::make_unique<RendererDevice>(*renderer);
    if (synth) return FluidSynthDevice::open(findSoundfont(), {"jack"});
    return std::make_unique<LatenessDevice>(late);
  }
  std::vector<int64_t> late;

 private:
  bool present_;
};

struct Rig {
  QuietShell shell;
  CompositionModel model{shell};
  BenchOutputs outputs;
  Recorder recorder{model, shell};
  MidiOutput output{model, shell, outputs, &recorder};
  RandomGenerator random;
  PlaybackEngine engine{model, shell, output, recorder, random};
  HeadlessView view;

  // The busy tracks. Without a device, as quivelda-cli render plays:
  // everything is recorded.
  Rig(int32_t tenths, int16_t unitTime, bool device) : outputs(device) {
    if (device) outputs.late.reserve(4'000'000);
    model.initComposition();
    output.findOutputs();
    output.openRememberedOutput();
    composeBusyTracks(model, tenths, unitTime);
    model.playingComposition = 1;
  }
};

// Counts the wakes of the live clock and keeps the ticks it woke for.
class CountingClock : public LiveClock {
 public:
  explicit CountingClock(bool realTime) : LiveClock(8, realTime) {}
  int64_t waitFor(int64_t due) override {
    ++wakes;
    if (dues.size() < dues.capacity()) dues.push_back(due);
    return LiveClock::waitFor(due);
  }
  int64_t wakes = 0;
  std::vector<int64_t> dues;
};

struct LiveRun {
  double cpu;
  double wall;
  int64_t wakes;
  std::vector<int64_t> dues;
};

LiveRun livePerformance(int seconds, bool noteLateness, bool realTime = true) {
  Rig rig(seconds * 10, 1, true);
  if (!noteLateness) std::vector<int64_t>().swap(rig.outputs.late);  // no capacity: the device notes nothing
  CountingClock clock(realTime);
  clock.dues.reserve(size_t(seconds) * 2000);
  const double cpu0 = cpuSeconds();
  const int64_t wall0 = monotonicNow();
  rig.engine.runPlayback(rig.view, clock);
  LiveRun run{cpuSeconds() - cpu0, (monotonicNow() - wall0) / 1e9, clock.wakes, std::move(clock.dues)};
  if (noteLateness) {
    std::vector<int64_t> late = rig.outputs.late;
    std::sort(late.begin(), late.end());
    auto ms = [&](double q) { return late[static_cast<size_t>(q * (late.size() - 1))] / 1e6; };
    std::printf("live, 16 tracks, units of 11 ms, %d s, play thread %s: %zu sends\n", seconds,
                clock.realTimePriority() > 0 ? "real time (SCHED_FIFO)" : "at normal priority", late.size());
    std::printf("  send lateness ms (woken %.2f ms ahead): min %.4f  median %.4f  p99 %.4f  max %.4f\n",
                LiveClock::kSendAheadNs / 1e6, ms(0), ms(0.5), ms(0.99), ms(1));
    std::printf("  wakes: %.0f per second\n", run.wakes / run.wall);
  }
  return run;
}

// The same performance heard through the scheduled synthesiser on a JACK
// dummy server: the play thread's CPU (the loop and its queueing) and the
// process's (with FluidSynth rendering the voices on JACK's thread).
void liveSynthCpu(int seconds) {
  const std::string server = "sonavine_cpu_" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  testing::ChildProcess jackd;
  jackd.start({"jackd", "--no-realtime", "--sync", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"});
  if (!testing::waitUntil([] { return JackPortDevice::serverRunning(); }, std::chrono::seconds(10))) {
    std::printf("live through the synthesiser: the JACK dummy server did not start\n");
    return;
  }
  Rig rig(seconds * 10, 1, false);
  rig.outputs = BenchOutputs(true);
  rig.outputs.synth = true;
  rig.output.findOutputs();
  rig.output.openRememberedOutput();
  if (!rig.output.isOpen()) {
    std::printf("live through the synthesiser: it did not open\n");
    return;
  }
  LiveClock clock;
  timespec t0;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  const double cpu0 = cpuSeconds();
  const int64_t wall0 = monotonicNow();
  rig.engine.runPlayback(rig.view, clock);
  timespec t1;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  const double wall = (monotonicNow() - wall0) / 1e9;
  const double thread = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
  std::printf("live, 16 tracks through the scheduled synthesiser (JACK dummy, 48 kHz, period 256), %d s:\n", seconds);
  std::printf("  CPU of the play thread: %.3f %% of one core; of the process (with the voices): %.2f %%\n",
              100 * thread / wall, 100 * (cpuSeconds() - cpu0) / wall);
  rig.output.closeOutput();
}

// The floor under the live figure: the same deadlines slept for by the live
// clock with no play loop between them.
double bareWakesCpu(const std::vector<int64_t>& dues) {
  LiveClock clock;
  clock.start();
  const double cpu0 = cpuSeconds();
  for (int64_t due : dues) clock.waitFor(due);
  return cpuSeconds() - cpu0;
}

void liveTiming(int seconds) {
  // With and without real-time scheduling, one after the other.
  livePerformance(seconds, true, false);
  const LiveRun noted = livePerformance(seconds, true);
  auto print = [&](const char* what, const LiveRun& r) {
    std::printf("  CPU %s: %.3f %% of one core (%.4f s CPU per s of music, %.1f s wall)\n", what, 100 * r.cpu / r.wall,
                r.cpu / seconds, r.wall);
  };
  print("with every send's lateness noted", noted);
  // The bench's clock read at every send is no part of the performance.
  const LiveRun plain = livePerformance(seconds, false);
  print("of the performance", plain);
  const double bare = bareWakesCpu(plain.dues);
  std::printf("  CPU of its %zu wakes alone: %.3f %% of one core (%.1f us a wake; the play loop adds %.1f us)\n",
              plain.dues.size(), 100 * bare / plain.wall, 1e6 * bare / plain.dues.size(),
              1e6 * (plain.cpu - bare) / plain.dues.size());
}

// FNV-1a of the file: the same figure before and after a change to the
// play loop says it wrote the same bytes.
uint64_t fileHash(const char* path, size_t& size) {
  const std::vector<uint8_t> bytes = testing::readFileBytes(path);
  size = bytes.size();
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// The host's own pace, beside the render's. A shared machine's CPUs do not
// run alike (another guest may be busy on a core's other hardware thread):
// work that keeps a core's units full, as the play's does, can take twice as
// long on one CPU as on the next, and longer than it did a minute ago, while
// a chain of dependent steps hardly notices. Two references, as the render
// is both: four independent streams
// of integer steps in registers, and a fresh mapping the size of the hour's
// recording written through (its pages faulted in and zeroed by the kernel,
// as the recording's are).
struct HostPace {
  double compute = 0;
  double memory = 0;
};

HostPace hostPace() {
  HostPace pace;
  int64_t t0 = monotonicNow();
  uint64_t x[4] = {88172645463325252ull, 1, 2, 3};
  for (int i = 0; i < 100'000'000; ++i) {
    for (uint64_t& v : x) {
      v ^= v << 13;
      v ^= v >> 7;
      v ^= v << 17;
    }
    // In general registers, as the play's work is, not in vector ones.
    asm volatile("" : "+r"(x[0]), "+r"(x[1]), "+r"(x[2]), "+r"(x[3]));
  }
  pace.compute = (monotonicNow() - t0) / 1e9;
  constexpr size_t kBytes = 42u << 20;
  t0 = monotonicNow();
  std::vector<uint8_t> fresh(kBytes);
  for (size_t i = 0; i < kBytes; i += 8) fresh[i] = static_cast<uint8_t>(x[0] >> (i & 56));
  pace.memory = (monotonicNow() - t0) / 1e9;
  // Keeps both from being folded away.
  if (fresh[kBytes / 2] == 1 && (x[0] ^ x[1] ^ x[2] ^ x[3]) == 0) std::printf("(the references came to nothing)\n");
  return pace;
}

// Best of `runs`, the machine being shared.
void offlineSpeed(int runs) {
  double best = 1e9;
  HostPace bestPace{1e9, 1e9};
  double bestPlay = 1e9;
  double bestPlayCpu = 1e9;
  uint64_t hash = 0;
  size_t size = 0;
  for (int run = 0; run < runs; ++run) {
    const HostPace pace = hostPace();
    bestPace = {std::min(bestPace.compute, pace.compute), std::min(bestPace.memory, pace.memory)};
    Rig rig(36000, 1, false);
    rig.recorder.beginRecording(rig.engine.hundredths);
    OfflineClock clock;
    const int64_t t0 = monotonicNow();
    const double cpu0 = cpuSeconds();
    rig.engine.runPlayback(rig.view, clock);
    const int64_t t1 = monotonicNow();
    bestPlayCpu = std::min(bestPlayCpu, cpuSeconds() - cpu0);
    rig.recorder.writeMidiFile("/tmp/sonavine-bench-hour.mid");
    best = std::min(best, (monotonicNow() - t0) / 1e9);
    bestPlay = std::min(bestPlay, (t1 - t0) / 1e9);
    if (run == runs - 1) hash = fileHash("/tmp/sonavine-bench-hour.mid", size);
    std::remove("/tmp/sonavine-bench-hour.mid");
  }
  std::printf("offline, one hour, 16 tracks, units of 11 ms, recorded to MIDI: %.3f s, %.0f x real time\n", best,
              3600.0 / best);
  std::printf("  the play alone (best): %.3f s, %.3f s CPU; the file: %zu bytes, FNV-1a %016llx\n", bestPlay,
              bestPlayCpu, size, static_cast<unsigned long long>(hash));
  std::printf("  the host's pace (best of %d): 100 M rounds of four streams of integer steps %.3f s, a fresh 42 MB "
              "written through %.4f s\n",
              runs, bestPace.compute, bestPace.memory);
}

// The same performance with its audio: the renderer keeps every sample in
// memory, so a few minutes stand for the hour. Its voices on one core and on
// `cores`; the samples of the two are compared.
struct WavRun {
  double seconds = 0;
  std::vector<float> samples;
};

WavRun offlineWav(int minutes, int cores) {
  auto renderer = FluidSynthRenderer::create(findSoundfont(), 44100, cores);
  if (!renderer) return {};
  Rig rig(minutes * 600, 1, true);
  rig.outputs.renderer = renderer.get();
  rig.output.closeOutput();
  rig.model.outputChoice = 1;
  rig.output.selectInternalOutput();
  rig.recorder.beginRecording(rig.engine.hundredths);
  OfflineClock clock;
  const int64_t t0 = monotonicNow();
  rig.engine.runPlayback(rig.view, clock);
  rig.recorder.writeMidiFile("/tmp/sonavine-bench-wav.mid");
  renderer->renderUntil(clock.momentOf(clock.now()));
  renderer->writeWav("/tmp/sonavine-bench.wav");
  WavRun run{(monotonicNow() - t0) / 1e9, renderer->samples()};
  std::remove("/tmp/sonavine-bench-wav.mid");
  std::remove("/tmp/sonavine-bench.wav");
  return run;
}

void offlineWavSpeed(int minutes, int cores) {
  const WavRun one = offlineWav(minutes, 1);
  const WavRun many = offlineWav(minutes, cores);
  if (one.samples.empty() || many.samples.empty()) {
    std::printf("offline with WAV: no soundfont\n");
    return;
  }
  for (const auto& [run, n] : {std::pair{&one, 1}, std::pair{&many, cores}})
    std::printf("offline, %d min, 16 tracks, units of 11 ms, MIDI and WAV (44.1 kHz), voices on %d core%s: %.2f s, "
                "%.0f x real time\n",
                minutes, n, n == 1 ? "" : "s", run->seconds, minutes * 60.0 / run->seconds);
  double most = 0, sum = 0, peak = 0;
  size_t differ = 0;
  for (size_t i = 0; i < std::min(one.samples.size(), many.samples.size()); ++i) {
    const double d = std::fabs(double(one.samples[i]) - many.samples[i]);
    most = std::max(most, d);
    sum += d * d;
    differ += d != 0;
    peak = std::max(peak, std::fabs(double(one.samples[i])));
  }
  std::printf("  %d cores against one: %.2f x as fast; %zu and %zu samples, %zu differ, most by %.3g (peak %.3g, "
              "rms difference %.3g)\n",
              cores, one.seconds / many.seconds, one.samples.size(), many.samples.size(), differ, most, peak,
              std::sqrt(sum / double(std::max<size_t>(1, one.samples.size()))));
}

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  // "live", "offline", or "midi": the offline MIDI render alone, `seconds` times (for a profiler).
  const std::string only = argc > 2 ? argv[2] : "";
  // The cores the WAV render is compared at against one: the machine's by default.
  const int cores = argc > 3 ? std::atoi(argv[3]) : sonavine::FluidSynthRenderer::machineCores();
  if (only == "midi") {
    sonavine::offlineSpeed(seconds);
    return 0;
  }
  if (only != "live") {
    sonavine::offlineSpeed(3);
    sonavine::offlineWavSpeed(2, cores);
  }
  if (only != "offline") sonavine::liveTiming(seconds);
  if (only != "offline") sonavine::liveSynthCpu(seconds);
  return 0;
}
