// Cost of one send through each MIDI device, and the arrival jitter of
// messages sent at exact intervals as the tests' MIDI receiver hears them. Prints
// figures; asserts nothing. Starts its own JACK dummy server.

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/midi/fluidsynth_device.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/jack_port_device.h"
#include "platform/midi/monotonic_clock.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/midi_receiver.h"

using namespace sonavine;
using namespace std::chrono_literals;

namespace {

// Sends count note on/off pairs back to back; prints ns per message.
void measureSends(const char* name, MidiDevice& device, int count, bool drainPauses) {
  // The span covers the drain pauses too. With 20000 pairs there are 20 pauses of 30 ms, which add
  // at least 15000 ns to the figure of each of the 40000 messages.
  const MidiMoment start = monotonicNow();
  int refused = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t on[3] = {0x90, uint8_t(40 + i % 40), 100};
    const uint8_t off[3] = {0x80, uint8_t(40 + i % 40), 0};
    refused += !device.send(on, 3, 0);
    refused += !device.send(off, 3, 0);
    // The JACK ring holds 4096 messages: let the callback drain it.
    if (drainPauses && i % 1000 == 999) std::this_thread::sleep_for(30ms);
  }
  const double ns = double(monotonicNow() - start);
  // Each pass sends two messages, a note on and a note off.
  const double perMessage = ns / (2.0 * count);
  std::printf("%-34s %10.0f messages/s (wall)  %8.1f ns per send  refused %d\n", name, 1e9 / perMessage, perMessage,
              refused);
}

// Only the cost of send() itself, without pauses: the ring is emptied by a
// fresh batch well below its capacity.
void measureJackSendCost(JackPortDevice& device) {
  constexpr int kBatch = 2000;
  double total = 0;
  constexpr int kRounds = 20;
  for (int r = 0; r < kRounds; ++r) {
    const MidiMoment start = monotonicNow();
    for (int i = 0; i < kBatch; ++i) {
      const uint8_t cc[3] = {0xB0, 7, uint8_t(i % 128)};
      device.send(cc, 3, 0);
    }
    // Added up before the sleep, so the time given to the ring to empty is not counted.
    total += double(monotonicNow() - start);
    std::this_thread::sleep_for(50ms);
  }
  const double perMessage = total / (kRounds * kBatch);
  std::printf("%-34s %10.0f messages/s (send only)  %8.1f ns per send\n", "JACK port (send cost)", 1e9 / perMessage,
              perMessage);
}

// Sends notes at a fixed spacing and compares the gaps between their arrival frames with that
// spacing; a constant latency cancels out in the differences.
void measureJitter(JackPortDevice& device, sonavine::testing::MidiReceiver& receiver) {
  constexpr int kCount = 100;
  constexpr MidiMoment kSpacing = 20'000'000;
  const MidiMoment first = monotonicNow() + 30'000'000;
  MidiMoment worstWake = 0;
  for (int i = 0; i < kCount; ++i) {
    // Reckoned from the first moment and not from the previous send, so a late wake-up does not
    // push back the notes after it.
    const MidiMoment meant = first + i * kSpacing;
    while (monotonicNow() < meant) std::this_thread::sleep_for(std::chrono::nanoseconds(meant - monotonicNow()));
    // Taken before the send, so it holds only the sleep's lateness.
    worstWake = std::max(worstWake, monotonicNow() - meant);
    const uint8_t note[3] = {0x90, uint8_t(i % 128), 100};
    device.send(note, 3, meant);
  }
  // The last notes need time to reach the receiver before its events are read.
  std::this_thread::sleep_for(200ms);
  std::vector<long long> frames;
  for (const sonavine::testing::ReceivedEvent& e : receiver.events()) frames.push_back(e.frame);
  // At 48000 Hz, 20 ms make 960 frames.
  const long long expected = kSpacing * device.sampleRate() / 1000000000;
  long long worst = 0;
  // Starts at the second arrival; with fewer than two the worst stays 0. A note lost between two
  // others doubles their gap and so counts as a deviation of a whole spacing.
  for (size_t i = 1; i < frames.size(); ++i) worst = std::max(worst, std::llabs(frames[i] - frames[i - 1] - expected));
  std::printf("JACK arrival jitter at the receiver: %zu of %d messages (%llu lost), %lld frames apart expected, "
              "worst deviation %lld frames (%.3f ms); sender woke up to %.3f ms late\n",
              frames.size(), kCount, static_cast<unsigned long long>(receiver.lost()), expected, worst, double(worst) * 1000.0 / device.sampleRate(),
              double(worstWake) / 1e6);
}

}  // namespace

int main() {
  const std::string soundfont = findSoundfont();
  if (!soundfont.empty()) {
    if (auto renderer = FluidSynthRenderer::create(soundfont)) measureSends("FluidSynth renderer (no audio)", *renderer, 100000, false);
  }

  // Declared before the devices and the receiver, so it is destroyed after them and they close
  // while the server still exists.
  sonavine::testing::JackDummyServer server("bench");
  if (!server.running()) {
    std::printf("no JACK server could be started: JACK figures skipped\n");
    return 0;
  }
  if (!soundfont.empty()) {
    if (auto synth = FluidSynthDevice::open(soundfont, {"jack"})) measureSends("FluidSynth device (jack driver)", *synth, 100000, false);
  }

  auto device = JackPortDevice::open();
  if (!device) return 0;
  measureSends("JACK port (with drain pauses)", *device, 20000, true);
  measureJackSendCost(*device);
  // Lets the controllers still queued go out before the receiver is connected, as measureJitter
  // takes every event it hears for one of its notes.
  std::this_thread::sleep_for(200ms);
  sonavine::testing::MidiReceiver receiver;
  sonavine::testing::runToEnd({"jack_connect", device->portName(), receiver.portName()});
  std::this_thread::sleep_for(100ms);
  measureJitter(*device, receiver);
  return 0;
}
