// The steady pulse through the internal synthesiser: claves every 231 ms on
// channel 10, played live into a JACK dummy server at 48 kHz (periods of
// 64, 256 and 1024 frames) and recorded by a client of this process that
// keeps every sample at its frame on the server's clock, and rendered
// offline. Each inter-onset interval is compared with the ideal one after
// fitting the recording's clock rate. The live pulse is sent as the play
// loop sends: each message when its moment has come, from a thread that
// sleeps between. The server runs synchronously first (as the tests'
// servers), then asynchronous without real-time scheduling, then as jack2
// runs by default (asynchronous, real time where the system grants it),
// with the sending thread at normal and at real-time priority. A server
// without real-time scheduling skips a client it finds unfinished on a busy
// machine: the cycles the recording lost are counted, and an onset they may
// have moved is set aside, so that the figures are of the player's notes,
// not of the recorder's gaps. Such a server also falls behind the clock;
// how far is printed, as the player catches up past a bound.
// Prints figures; asserts nothing.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/fluidsynth_device.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/jack_port_device.h"
#include "platform/midi/live_clock.h"
#include "platform/midi/monotonic_clock.h"
#include "tests/support/audio_capture.h"
#include "tests/support/audio_onsets.h"
#include "tests/support/child_process.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;

constexpr MidiMoment kSpacing = 231'000'000;
constexpr uint8_t kDrums[2] = {0xC9, 0};
constexpr uint8_t kClaves[3] = {0x99, 75, 127};
constexpr uint8_t kRelease[3] = {0x89, 75, 0};

// Onsets a gap of the recording may have moved: the gap covered the start
// of the sound, which then seems to begin where the recording goes on.
bool touchedByGap(size_t onset, const std::vector<testing::AudioCapture::Gap>& gaps, size_t period) {
  for (const testing::AudioCapture::Gap& g : gaps)
    if (onset + period >= g.frame && onset <= g.frame + g.frames + period) return true;
  return false;
}

// Each onset is numbered by its place on the ideal grid, so an onset lost or
// set aside does not make the next interval look twice as long. Intervals
// are compared with the recording's own rate (the fitted mean interval).
void report(const char* what, const std::vector<size_t>& heard, const std::vector<bool>& trusted, int expected,
            double rate) {
  const double ideal = double(kSpacing) * rate / 1e9;
  if (heard.size() < 3) {
    std::printf("%s: %zu of %d onsets heard\n", what, heard.size(), expected);
    return;
  }
  std::vector<long> place;
  for (size_t h : heard) place.push_back(std::lround(double(h - heard.front()) / ideal));
  const double mean = double(heard.back() - heard.front()) / double(std::max(place.back(), 1L));
  std::vector<double> error;
  size_t setAside = 0;
  for (size_t i = 1; i < heard.size(); ++i) {
    if (place[i] != place[i - 1] + 1) continue;
    if (!trusted[i] || !trusted[i - 1]) {
      ++setAside;
      continue;
    }
    error.push_back(std::fabs(double(heard[i] - heard[i - 1]) - mean) / rate * 1e3);
  }
  if (error.empty()) {
    std::printf("%s: %zu of %d onsets, no interval to measure\n", what, heard.size(), expected);
    return;
  }
  std::sort(error.begin(), error.end());
  auto q = [&](double p) { return error[size_t(p * double(error.size() - 1))]; };
  std::printf("%s: %zu of %d onsets, %zu intervals (%zu set aside at gaps); interval error ms p50 %.3f  p99 %.3f  "
              "max %.3f (ideal interval %.1f frames, fitted %.1f)\n",
              what, heard.size(), expected, error.size(), setAside, q(0.5), q(0.99), q(1), ideal, mean);
}

// Whether any thread of the process runs at a real-time priority.
bool runsRealTime(pid_t pid) {
  const std::string command = "ps -L -o rtprio= -p " + std::to_string(pid);
  FILE* ps = popen(command.c_str(), "r");
  if (!ps) return false;
  bool found = false;
  char line[64];
  while (std::fgets(line, sizeof line, ps)) found = found || std::atoi(line) > 0;
  pclose(ps);
  return found;
}

// How the server runs: sync as the tests' servers; async without real-time
// scheduling; async with it, jack2's defaults, where the system grants it.
enum class Server { Sync, Async, AsyncRealTime };

void live(int period, int count, Server kind, bool realTime) {
  const bool sync = kind == Server::Sync;
  const std::string server = "sonavine_pulse_" + std::to_string(getpid()) + "_" + std::to_string(period);
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  testing::ChildProcess jackd;
  std::vector<std::string> command{"jackd", kind == Server::AsyncRealTime ? "-R" : "--no-realtime", "-n", server,
                                   "-d", "dummy", "-r", "48000", "-p", std::to_string(period)};
  if (sync) command.insert(command.begin() + 2, "--sync");
  jackd.start(command);
  if (!testing::waitUntil([] { return JackPortDevice::serverRunning(); }, 10s)) {
    std::printf("period %d: the JACK dummy server did not start\n", period);
    return;
  }
  auto synth = FluidSynthDevice::open(findSoundfont(), {"jack"});
  if (!synth) {
    std::printf("period %d: the synthesiser did not open\n", period);
    return;
  }
  const double seconds = 1.5 + count * double(kSpacing) / 1e9;
  testing::AudioCapture capture(size_t(seconds * 48000));
  if (!capture.running() || !capture.listenTo("Sonavine:left")) {
    std::printf("period %d: the recording client did not start\n", period);
    return;
  }
  std::this_thread::sleep_for(300ms);
  synth->send(kDrums, 2, 0);
  LiveClock clock(8, realTime);
  clock.start();
  const int64_t firstTick = 100;
  for (int i = 0; i < count; ++i) {
    const int64_t tick = firstTick + i * (kSpacing / 1'000'000);
    clock.waitFor(tick);
    synth->send(kClaves, 3, clock.momentOf(tick));
    synth->send(kRelease, 3, clock.momentOf(tick + 1));
  }
  clock.waitFor(firstTick + count * (kSpacing / 1'000'000) + 500);
  capture.close();
  const uint32_t latency = synth->latencyFrames();
  synth.reset();
  std::vector<float> sound(capture.samples().begin(), capture.samples().begin() + std::ptrdiff_t(capture.frames()));
  const std::vector<size_t> heard = testing::onsets(sound, 0.01f, 2400);
  std::vector<bool> trusted;
  for (size_t h : heard) trusted.push_back(!touchedByGap(h, capture.gaps(), size_t(period)));
  const std::string what = "live, JACK dummy 48 kHz, period " + std::to_string(period) +
                           (sync                            ? ", sync server"
                            : kind == Server::Async          ? ", async server"
                            : runsRealTime(jackd.pid())      ? ", async real-time server"
                                                             : ", async server (real time refused)") +
                           (clock.realTimePriority() > 0 ? ", sender real time" : ", sender normal priority");
  report(what.c_str(), heard, trusted, count, 48000);
  std::printf("    the recording lost %llu cycles (%zu gaps); the server fell behind by up to %.1f ms%s; %s %.2f ms\n",
              static_cast<unsigned long long>(capture.lostCycles()), capture.gaps().size(), capture.mostBehindMs(),
              capture.mostBehindMs() > FrameMapping::kMaxLagMs ? " (more than the player waits for: it caught up, "
                                                                  "shortening intervals)"
                                                                : "",
              latency ? "the latency ended at" : "NOT SCHEDULED (our JACK client did not open), latency", latency / 48.0);
}

void offline(int count) {
  auto renderer = FluidSynthRenderer::create(findSoundfont(), 48000);
  if (!renderer) {
    std::printf("offline: no soundfont\n");
    return;
  }
  renderer->send(kDrums, 2, 0);
  const MidiMoment first = 100'000'000;
  for (int i = 0; i < count; ++i) {
    renderer->send(kClaves, 3, first + i * kSpacing);
    renderer->send(kRelease, 3, first + i * kSpacing + 1'000'000);
  }
  renderer->renderFrames(48000);
  std::vector<float> left;
  for (size_t f = 0; f < renderer->frames(); ++f) left.push_back(renderer->samples()[2 * f]);
  const std::vector<size_t> heard = testing::onsets(left, 0.01f, 2400);
  report("offline WAV render, 48 kHz", heard, std::vector<bool>(heard.size(), true), count, 48000);
}

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each row as it comes, into a log file too
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  std::vector<int> periods;  // after the count: the periods to play at, all three by default
  for (int i = 2; i < argc; ++i) periods.push_back(std::atoi(argv[i]));
  if (periods.empty()) periods = {64, 256, 1024};
  sonavine::offline(count);
  for (int period : periods) {
    sonavine::live(period, count, sonavine::Server::Sync, true);
    sonavine::live(period, count, sonavine::Server::Async, true);
    sonavine::live(period, count, sonavine::Server::AsyncRealTime, false);
    sonavine::live(period, count, sonavine::Server::AsyncRealTime, true);
  }
  return 0;
}
