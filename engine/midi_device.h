#pragma once
// One MIDI output device, and the list the program discovers at start-up.
// Real devices (FluidSynth, ALSA sequencer, JACK) live in platform/midi/; tests
// use a device that records every message. The output layer owns the device
// it opened; the device list owns nothing but its descriptions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonavine {

// The moment a message was meant for, in nanoseconds on CLOCK_MONOTONIC.
// 0 means "as soon as possible" (messages sent from dialogs, not from a play).
using MidiMoment = int64_t;
constexpr MidiMoment kNow = 0;

inline constexpr int kMidiChannels = 16;

enum class OutputTechnology { Synth, MidiPort, Other };

class MidiDevice {
 public:
  virtual ~MidiDevice() = default;
  // Hands one complete message to the device. False when the device refused
  // it. Must not allocate: it is called from the play loop.
  virtual bool send(const uint8_t* bytes, size_t count, MidiMoment moment) = 0;
  // True once the device is gone for good (its server stopped): every send
  // fails from then on. A device that can only refuse one message says false.
  virtual bool lost() const { return false; }
  virtual bool supportsVolume() const { return false; }
  // Volume as the original service held it: low 16 bits left, high 16 right,
  // 0xFFFF the loudest.
  virtual uint32_t volume() const { return 0; }
  virtual void setVolume(uint32_t) {}
};

struct OutputDescription {
  std::string name;
  OutputTechnology technology = OutputTechnology::Other;
};

class OutputList {
 public:
  virtual ~OutputList() = default;
  // The devices present now, in their order (their index is the device id).
  virtual std::vector<OutputDescription> describe() = 0;
  // Opens device id; nullptr when it cannot be opened.
  virtual std::unique_ptr<MidiDevice> open(unsigned id) = 0;
};

}  // namespace sonavine
