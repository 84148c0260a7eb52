// Arrival jitter of a live 16-track performance at the tests' MIDI receiver,
// on a JACK dummy server at 48 kHz with periods of 64, 256 and 1024 frames:
// how far each message's frame (the server's frame time) strays from the
// moment it was meant for, once the constant latency is taken out, with the
// play thread at real-time priority and without. Prints
// figures; asserts nothing. The server runs synchronously, as the test
// servers do, so a cycle skips no client and loses none of its messages.

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "platform/midi/live_clock.h"
#include "engine/playback_engine.h"
#include "engine/random_generator.h"
#include "engine/recorder.h"
#include "platform/midi/jack_port_device.h"
#include "tests/support/child_process.h"
#include "tests/support/midi_receiver.h"
#include "tests/support/playback_rig.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;

// The JACK port, noting the moment of every message it is handed.
class NotingOutputs : public OutputList {
 public:
  std::vector<OutputDescription> describe() override { return {{"jack", OutputTechnology::MidiPort}}; }
  std::unique_ptr<MidiDevice> open(unsigned) override {
    auto port = JackPortDevice::open("SonavineBench");
    if (!port) return nullptr;
    port_ = port.get();
    return std::make_unique<Noting>(std::move(port), sent);
  }
  JackPortDevice* port() const { return port_; }
  struct Sent {
    MidiMoment moment;
    std::vector<uint8_t> bytes;
  };
  std::vector<Sent> sent;

 private:
  class Noting : public MidiDevice {
   public:
    Noting(std::unique_ptr<JackPortDevice> d, std::vector<Sent>& m) : d_(std::move(d)), m_(m) {}
    bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override {
      m_.push_back({moment, std::vector<uint8_t>(bytes, bytes + count)});
      return d_->send(bytes, count, moment);
    }

   private:
    std::unique_ptr<JackPortDevice> d_;
    std::vector<Sent>& m_;
  };
  JackPortDevice* port_ = nullptr;
};

void report(int period, const char* sender, uint32_t latency, const std::vector<testing::ReceivedEvent>& heard,
            uint64_t lost, const std::vector<NotingOutputs::Sent>& sent) {
  // Pair each heard message with the next sent one of the same bytes, so a
  // lost message does not shift the others.
  std::vector<double> offsets;  // arrival minus meant, ms, up to a constant
  size_t next = 0;
  for (const testing::ReceivedEvent& h : heard) {
    while (next < sent.size() && sent[next].bytes != h.bytes) ++next;
    if (next == sent.size()) break;
    const MidiMoment meant = sent[next++].moment;
    if (meant != 0) offsets.push_back(h.frame * 1000.0 / kRate - meant / 1e6);
  }
  if (offsets.empty()) {
    std::printf("period %d: nothing arrived (%llu lost)\n", period, static_cast<unsigned long long>(lost));
    return;
  }
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  const double middle = sorted[sorted.size() / 2];
  std::vector<double> jitter;
  for (double o : offsets) jitter.push_back(std::abs(o - middle));
  std::sort(jitter.begin(), jitter.end());
  auto q = [&](double p) { return jitter[static_cast<size_t>(p * (jitter.size() - 1))]; };
  const double within =
      100.0 * (std::upper_bound(jitter.begin(), jitter.end(), 0.1) - jitter.begin()) / jitter.size();
  std::printf("JACK dummy 48 kHz, period %d, %s, latency %.2f ms: %zu of %zu messages heard, %llu lost\n", period,
              sender, latency * 1000.0 / kRate, heard.size(), sent.size(), static_cast<unsigned long long>(lost));
  std::printf("  arrival jitter ms: median %.4f  p99 %.4f  p99.9 %.4f  max %.4f;  %.3f %% within 0.1 ms\n", q(0.5),
              q(0.99), q(0.999), q(1), within);
}

void measure(int period, int seconds, bool realTime) {
  const std::string server = "sonavine_bench_" + std::to_string(getpid()) + "_" + std::to_string(period);
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  testing::ChildProcess jackd;
  jackd.start({"jackd", "--no-realtime", "--sync", "-n", server, "-d", "dummy", "-r", std::to_string(kRate), "-p",
               std::to_string(period)});
  if (!testing::waitUntil([] { return JackPortDevice::serverRunning(); }, 10s)) {
    std::printf("period %d: the JACK dummy server did not start\n", period);
    return;
  }
  testing::MidiReceiver receiver;

  testing::RecordingShell shell;
  CompositionModel model(shell);
  NotingOutputs outputs;
  Recorder recorder(model, shell);
  MidiOutput output(model, shell, outputs, &recorder);
  RandomGenerator random;
  PlaybackEngine engine(model, shell, output, recorder, random);
  testing::ScriptedView view(model);
  model.initComposition();
  output.findOutputs();
  model.outputChoice = 1;
  output.openRememberedOutput();
  if (!outputs.port()) {
    std::printf("period %d: the port did not open\n", period);
    return;
  }
  const std::string ours = outputs.port()->portName();
  testing::waitUntil([&] { return testing::runToEnd({"jack_connect", ours, receiver.portName()}) == 0; }, 5s);

  for (int t = 0; t < kTracks; ++t) {
    std::vector<int16_t> values;
    for (int i = 0; i < 12; ++i) values.push_back(static_cast<int16_t>(40 + 3 * i + t));
    model.workingLoops[0] = testing::makeLoop({.channel = t, .values = values, .unitTime = 1, .symmetrical = 1});
    model.storeLoop(0, t);
    model.insertEvent(t, static_cast<int16_t>(t), tenthsToTime(t % 4));
  }
  model.totalTenths = seconds * 10;
  model.totalTime = tenthsToTime(model.totalTenths);
  model.playingComposition = 1;
  const uint32_t latency = outputs.port()->latencyFrames();
  LiveClock clock(8, realTime);
  engine.runPlayback(view, clock);
  std::this_thread::sleep_for(300ms);
  output.closeOutput();

  receiver.close();
  report(period, clock.realTimePriority() > 0 ? "sender real time" : "sender normal priority", latency,
         receiver.events(), receiver.lost(), outputs.sent);
}

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (int period : {64, 256, 1024})
    for (bool realTime : {true, false}) sonavine::measure(period, seconds, realTime);
  return 0;
}
