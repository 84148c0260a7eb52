// The steady pulse through the internal synthesiser: claves every 231 ms on
// channel 10, played live into a JACK dummy server at 48 kHz (periods of
// 64, 256 and 1024 frames) and recorded by jack_rec, and rendered offline.
// Each inter-onset interval is compared with the ideal one after fitting
// the recording's clock rate. The live pulse is sent as the play loop sends:
// each message when its moment has come, from a thread that sleeps between.
// The server runs synchronously first: jack_rec counts the frames of the
// cycles it ran, and an asynchronous server without real-time scheduling
// skips it on a busy machine, which would show as lost periods of the
// recording. Then as jack2 runs by default (asynchronous), with the sending
// thread at real-time priority and without.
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
#include "tests/support/audio_onsets.h"
#include "tests/support/child_process.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;

constexpr MidiMoment kSpacing = 231'000'000;
constexpr uint8_t kDrums[2] = {0xC9, 0};
constexpr uint8_t kClaves[3] = {0x99, 75, 127};
constexpr uint8_t kRelease[3] = {0x89, 75, 0};

void report(const char* what, const std::vector<size_t>& heard, int expected, double rate) {
  if (heard.size() < 3) {
    std::printf("%s: %zu of %d onsets heard\n", what, heard.size(), expected);
    return;
  }
  // The recording's own rate: the mean interval.
  const double mean = double(heard.back() - heard.front()) / double(heard.size() - 1);
  std::vector<double> error;
  for (size_t i = 1; i < heard.size(); ++i) error.push_back(std::fabs(double(heard[i] - heard[i - 1]) - mean) / rate * 1e3);
  std::sort(error.begin(), error.end());
  auto q = [&](double p) { return error[size_t(p * double(error.size() - 1))]; };
  std::printf("%s: %zu of %d onsets; interval error ms p50 %.3f  p99 %.3f  max %.3f (ideal interval %.1f frames, "
              "fitted %.1f)\n",
              what, heard.size(), expected, q(0.5), q(0.99), q(1), double(kSpacing) * rate / 1e9, mean);
}

void live(int period, int count, bool sync, bool realTime) {
  const std::string server = "sonavine_pulse_" + std::to_string(getpid()) + "_" + std::to_string(period);
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  testing::ChildProcess jackd;
  std::vector<std::string> command{"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p",
                                   std::to_string(period)};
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
  const std::string wav = "/tmp/sonavine-pulse-" + std::to_string(period) + ".wav";
  testing::ChildProcess rec;
  const double seconds = 0.5 + count * double(kSpacing) / 1e9;
  rec.start({"jack_rec", "-f", wav, "-d", std::to_string(int(seconds) + 1), "Sonavine:left"});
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
  rec.wait(std::chrono::seconds(int(seconds) + 60));
  const std::vector<size_t> heard = testing::onsets(testing::readFirstChannel(wav), 0.01f, 2400);
  std::remove(wav.c_str());
  std::remove((wav + ".f32").c_str());
  const std::string what = "live, JACK dummy 48 kHz, period " + std::to_string(period) +
                           (sync ? ", sync server" : ", async server") +
                           (clock.realTimePriority() > 0 ? ", sender real time" : ", sender normal priority");
  report(what.c_str(), heard, count, 48000);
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
  report("offline WAV render, 48 kHz", testing::onsets(left, 0.01f, 2400), count, 48000);
}

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  sonavine::offline(count);
  for (int period : {64, 256, 1024}) {
    sonavine::live(period, count, true, true);
    sonavine::live(period, count, false, false);
    sonavine::live(period, count, false, true);
  }
  return 0;
}
