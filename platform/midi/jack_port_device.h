#pragma once
// The MIDI port on a JACK server: client "Sonavine" with the MIDI output
// port "MIDI out". Messages travel through a lock-free ring to the process
// callback, which writes each at the frame of the moment it was meant for,
// two periods later (a constant latency, never snapped to the period start;
// a sender up to a period late still lands exactly).
// Owned by the output layer once opened; closing it closes the client.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/midi_device.h"
#include "platform/midi/midi_event_ring.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace sonavine {

class JackPortDevice : public MidiDevice {
 public:
  // Opens the client on the server that runs now (it never starts one) and
  // connects to the first physical MIDI input, when there is one. nullptr
  // when no server answers.
  static std::unique_ptr<JackPortDevice> open(const char* clientName = "Sonavine");
  // True when a JACK server answers; starts none.
  static bool serverRunning();

  ~JackPortDevice() override;
  JackPortDevice(const JackPortDevice&) = delete;
  JackPortDevice& operator=(const JackPortDevice&) = delete;

  bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override;
  // The server shut down (or threw the client out).
  bool lost() const override { return !alive_.load(std::memory_order_relaxed); }

  // "client:MIDI out", for routing.
  std::string portName() const;
  uint32_t sampleRate() const;
  uint32_t periodFrames() const { return period_.load(std::memory_order_relaxed); }

 private:
  JackPortDevice() = default;
  static int process(uint32_t frames, void* self);
  static int bufferSizeChanged(uint32_t frames, void* self);
  static void serverGone(void* self);
  int processCycle(uint32_t frames);
  void anchor(uint32_t cycleStartFrame, MidiMoment cycleStartNs);
  uint32_t frameOf(MidiMoment moment) const;

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  MidiEventRing<4096> ring_;
  std::atomic<uint32_t> period_{0};
  std::atomic<bool> alive_{false};
  uint32_t rate_ = 48000;

  // Touched by the process callback only: the frame/moment pair that maps
  // moments to frames. It moves only when the two clocks drift apart.
  bool anchored_ = false;
  uint32_t anchorFrame_ = 0;
  MidiMoment anchorNs_ = 0;
};

}  // namespace sonavine
