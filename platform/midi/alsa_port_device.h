#pragma once
// The MIDI port on the ALSA sequencer: client "Sonavine" with the output
// port "MIDI out", readable and subscribable so any patchbay can route it.
// Messages are scheduled on a real-time queue at their moment plus a small
// constant latency. Owned by the output layer once opened.

#include <memory>
#include <string>
#include <vector>

#include "engine/midi_device.h"
#include "platform/midi/hardware_destination.h"

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;

namespace sonavine {

class AlsaPortDevice : public MidiDevice {
 public:
  // nullptr when no ALSA sequencer answers.
  static std::unique_ptr<AlsaPortDevice> open(const char* clientName = "Sonavine");
  // True when the ALSA sequencer can be opened.
  static bool sequencerAvailable();

  ~AlsaPortDevice() override;
  AlsaPortDevice(const AlsaPortDevice&) = delete;
  AlsaPortDevice& operator=(const AlsaPortDevice&) = delete;

  bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override;

 private:
  AlsaPortDevice() = default;
  std::vector<PortCandidate> listPorts() const;

  snd_seq_t* seq_ = nullptr;
  snd_midi_event_t* parser_ = nullptr;
  int port_ = -1;
  int queue_ = -1;
  MidiMoment queueStart_ = 0;
  MidiMoment lastAt_ = 0;  // queue time of the last message: later ones never go before it
};

}  // namespace sonavine
