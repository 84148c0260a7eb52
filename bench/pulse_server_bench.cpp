// The steady pulse of synth_pulse_bench heard through a real PulseAudio
// server, as most desktops hear the internal synthesiser: the bench starts
// Debian's pulseaudio in user mode (its own runtime folder, a null sink, no
// other module; tests/support/pulse_server.h) and records the sink's
// monitor with parec. Claves every 231 ms from the play loop's live clock,
// at normal and at real-time priority, through the synthesiser's own
// PulseAudio stream; then the synthesiser's own player, fluidsynth -a
// pulseaudio, on a MIDI file of the same pulse. Each inter-onset interval
// against the recording's mean. Prints figures; asserts nothing.
// Usage: pulse_server_bench [COUNT]
//
// Three runs of 100 claves, 26 Dec 2026, on the shared 15-core machine
// while other developers built and tested (load average 7.0, 7.0, 4.3):
// ours p50 0.335-0.349 ms, p99 1.005-1.019 ms (the 64-frame block at
// 48 kHz is 1.33 ms), fitted rate 1.000, at normal priority and real time
// alike, every onset heard; fluidsynth -a pulseaudio p50 0.99-7.6 ms, p99
// 8.3-45.8 ms, fitted rate 1.003-1.041. Beside a parallel build of the
// program (load average 24): ours p99 1.005 ms at normal priority, 2.224 ms
// at real time (one 64-frame widening of the latency for a late message),
// fluidsynth's p99 175.9 ms, fitted rate 1.204. Stream latency granted by
// the server: 25 ms buffer and 15 ms sink.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/byte_codec.h"
#include "platform/midi/fluidsynth_device.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/live_clock.h"
#include "tests/support/audio_onsets.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pulse_server.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;

constexpr int kSpacingMs = 231;
constexpr uint8_t kDrums[2] = {0xC9, 0};
constexpr uint8_t kClaves[3] = {0x99, 75, 127};
constexpr uint8_t kRelease[3] = {0x89, 75, 0};

void report(const std::string& what, const std::vector<size_t>& heard, int expected) {
  if (heard.size() < 3) {
    std::printf("%s: %zu of %d onsets heard\n", what.c_str(), heard.size(), expected);
    return;
  }
  const double mean = double(heard.back() - heard.front()) / double(heard.size() - 1);
  std::vector<double> error;
  for (size_t i = 1; i < heard.size(); ++i) error.push_back(std::fabs(double(heard[i] - heard[i - 1]) - mean) / 48.0);
  std::sort(error.begin(), error.end());
  auto q = [&](double p) { return error[size_t(p * double(error.size() - 1))]; };
  std::printf("%s: %zu of %d onsets; interval error ms p50 %.3f  p99 %.3f  max %.3f; fitted rate %.3f\n", what.c_str(),
              heard.size(), expected, q(0.5), q(0.99), q(1), mean / (kSpacingMs * 48.0));
}

// A format-0 file of the pulse at 1 ms a tick (division 480, 480000 us a quarter).
void writePulseMidi(const std::string& path, int count) {
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0x53, 0x00, 0x00, 0xC9, 0x00};
  uint32_t delta = 100;
  auto varLen = [&track](uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do groups[n++] = v & 0x7F, v >>= 7;
    while (v);
    while (n > 1) track.push_back(groups[--n] | 0x80);
    track.push_back(groups[0]);
  };
  for (int i = 0; i < count; ++i) {
    varLen(delta);
    track.insert(track.end(), std::begin(kClaves), std::end(kClaves));
    varLen(1);
    track.insert(track.end(), std::begin(kRelease), std::end(kRelease));
    delta = kSpacingMs - 1;
  }
  varLen(1000);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  const uint32_t n = uint32_t(track.size());
  for (int s = 24; s >= 0; s -= 8) file.push_back(uint8_t(n >> s));
  file.insert(file.end(), track.begin(), track.end());
  testing::writeFileBytes(path, file);
}

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  using namespace sonavine;
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  const std::string soundfont = findSoundfont();
  testing::PulseServer server("bench");
  if (!server.running()) {
    std::printf("the PulseAudio server did not start (%s/server.log)\n", server.dir().c_str());
    return 0;
  }
  const std::string dir = server.dir().string();
  std::system("pactl info 2>/dev/null | grep -E 'Server Version|Default Sink'");
  const double seconds = 1.5 + count * kSpacingMs / 1000.0;
  for (bool realTime : {false, true}) {
    const std::string wav = dir + "/ours.wav";
    testing::ChildProcess rec;
    rec.start({"parec", "-d", testing::PulseServer::kMonitor, "--rate=48000", "--channels=2", "--format=float32le",
               "--latency-msec=10", "--file-format=wav", wav});
    std::this_thread::sleep_for(300ms);
    {
      auto synth = FluidSynthDevice::open(soundfont, {"pulseaudio"});
      if (!synth) {
        std::printf("the synthesiser did not open on PulseAudio\n");
        return 0;
      }
      synth->send(kDrums, 2, 0);
      LiveClock clock(8, realTime);
      clock.start();
      for (int i = 0; i < count; ++i) {
        // A second for the stream to start playing first.
        const int64_t tick = 1000 + int64_t(i) * kSpacingMs;
        clock.waitFor(tick);
        synth->send(kClaves, 3, clock.momentOf(tick));
        synth->send(kRelease, 3, clock.momentOf(tick + 1));
      }
      std::this_thread::sleep_for(700ms);
      rec.stop();
      report(std::string("internal synthesiser, its own PulseAudio stream, sender ") +
                 (clock.realTimePriority() > 0 ? "real time" : "normal priority"),
             testing::onsets(testing::readFirstChannel(wav), 0.01f, 2400), count);
    }
  }
  {
    const std::string mid = dir + "/pulse.mid";
    writePulseMidi(mid, count);
    const std::string wav = dir + "/theirs.wav";
    testing::ChildProcess rec;
    rec.start({"parec", "-d", testing::PulseServer::kMonitor, "--rate=48000", "--channels=2", "--format=float32le",
               "--latency-msec=10", "--file-format=wav", wav});
    std::this_thread::sleep_for(300ms);
    testing::ChildProcess player;
    player.start({"fluidsynth", "-ni", "-a", "pulseaudio", "-r", "48000", soundfont, mid}, dir + "/player.log");
    player.wait(std::chrono::seconds(int(seconds) + 30));
    std::this_thread::sleep_for(500ms);
    rec.stop();
    report("fluidsynth -a pulseaudio on the same pulse", testing::onsets(testing::readFirstChannel(wav), 0.01f, 2400),
           count);
  }
  std::fflush(stdout);
  std::system("uptime");
  return 0;
}
