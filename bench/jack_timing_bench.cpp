// Arrival jitter of a live 16-track performance at jack_midi_dump, on a JACK
// dummy server at 48 kHz with periods of 64, 256 and 1024 frames: how far
// each message's frame strays from the moment it was meant for, once the
// constant latency is taken out. Prints figures; asserts nothing.
// jack_midi_dump stamps a message with the frames of the cycles it has run
// itself, so a cycle the server skipped it in would shift every later stamp
// by a period and lose that cycle's messages: the server runs synchronously,
// as the test servers do, so it skips no client. A listener of the bench's
// own, stamping with the server's frame time, is heard beside it.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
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
#include "tests/support/jack_midi_dump.h"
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

struct Heard {
  int64_t frame;
  std::vector<uint8_t> bytes;
};

// A JACK client with one MIDI input, noting each message at the server's
// frame time; read after it is closed.
class FrameListener {
 public:
  explicit FrameListener(size_t capacity) : heard_(capacity) {
    for (Heard& h : heard_) h.bytes.reserve(3);
    client_ = jack_client_open("SonavineListener", JackNoStartServer, nullptr);
    if (!client_) return;
    port_ = jack_port_register(client_, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &FrameListener::process, this);
    jack_activate(client_);
  }
  ~FrameListener() { close(); }
  std::string portName() const { return port_ ? jack_port_name(port_) : std::string(); }
  std::vector<Heard> close() {
    if (client_) jack_client_close(client_);
    client_ = nullptr;
    heard_.resize(count_.load());
    return heard_;
  }

 private:
  static int process(jack_nframes_t frames, void* self) {
    auto* l = static_cast<FrameListener*>(self);
    void* buffer = jack_port_get_buffer(l->port_, frames);
    const jack_nframes_t start = jack_last_frame_time(l->client_);
    const uint32_t n = jack_midi_get_event_count(buffer);
    size_t c = l->count_.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < n && c < l->heard_.size(); ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, i) != 0) continue;
      Heard& h = l->heard_[c++];
      h.frame = int64_t(start) + e.time;  // 32-bit frames last a day at 48 kHz
      h.bytes.assign(e.buffer, e.buffer + std::min<size_t>(e.size, 3));
    }
    l->count_.store(c, std::memory_order_release);
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::vector<Heard> heard_;
  std::atomic<size_t> count_{0};
};

std::vector<Heard> dumped(const std::string& text) {
  std::vector<Heard> out;
  for (sonavine::testing::DumpedEvent& e : sonavine::testing::parseJackMidiDump(text))
    out.push_back({e.frame, std::move(e.bytes)});
  return out;
}

void report(int period, const char* where, const std::vector<Heard>& heard,
            const std::vector<NotingOutputs::Sent>& sent) {
  // Pair each heard message with the next sent one of the same bytes, so a
  // lost message does not shift the others.
  std::vector<double> offsets;  // arrival minus meant, ms, up to a constant
  size_t next = 0;
  for (const Heard& h : heard) {
    while (next < sent.size() && sent[next].bytes != h.bytes) ++next;
    if (next == sent.size()) break;
    const MidiMoment meant = sent[next++].moment;
    if (meant != 0) offsets.push_back(h.frame * 1000.0 / kRate - meant / 1e6);
  }
  if (offsets.empty()) {
    std::printf("period %d, %s: nothing arrived\n", period, where);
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
  std::printf("JACK dummy 48 kHz, period %d, at %s: %zu of %zu messages heard\n", period, where, heard.size(),
              sent.size());
  std::printf("  arrival jitter ms: median %.4f  p99 %.4f  p99.9 %.4f  max %.4f;  %.3f %% within 0.1 ms\n", q(0.5),
              q(0.99), q(0.999), q(1), within);
}

void measure(int period, int seconds) {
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
  testing::ChildProcess dump;
  dump.start({"jack_midi_dump", "-a"}, "/tmp/sonavine-bench-dump.txt");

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
  testing::waitUntil([&] { return testing::runToEnd({"jack_connect", ours, "midi-monitor:input"}) == 0; }, 5s);
  FrameListener listener(size_t(seconds) * 4000);
  testing::runToEnd({"jack_connect", ours, listener.portName()});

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
  LiveClock clock;
  engine.runPlayback(view, clock);
  std::this_thread::sleep_for(300ms);
  output.closeOutput();

  const std::vector<Heard> atListener = listener.close();
  report(period, "jack_midi_dump", dumped(testing::readFileText("/tmp/sonavine-bench-dump.txt")), outputs.sent);
  std::remove("/tmp/sonavine-bench-dump.txt");
  report(period, "the server's frame time", atListener, outputs.sent);
}

}  // namespace
}  // namespace sonavine

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  for (int period : {64, 256, 1024}) sonavine::measure(period, seconds);
  return 0;
}
