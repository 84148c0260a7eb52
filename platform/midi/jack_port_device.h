#pragma once
// The MIDI port on a JACK server: client "Sonavine" with the MIDI output
// port "MIDI out". Messages travel through a lock-free ring to the process
// callback, which writes each at the frame of the moment it was meant for,
// a constant latency later (never snapped to the period start): a period,
// and room for a sender as late as a loaded machine wakes one (at least
// LatencyAllowance::kLeastRoomMs, at least a period) to land exactly. The
// room does not follow the sender's lateness as the synthesiser's does: a
// play that follows the transport is sent that much ahead of its frames.
// Owned by the output layer once opened; closing it closes the client.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/midi_device.h"
#include "platform/midi/frame_mapping.h"
#include "platform/midi/latency_allowance.h"
#include "platform/midi/midi_event_ring.h"
#include "platform/midi/seqlock.h"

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
  // The server shut down (or threw the client out); the first to see it
  // says so in the log.
  bool lost() const override;

  // The frames between a message's moment and where it lands.
  uint32_t latencyFrames() const { return LatencyAllowance(rate_, period_.load(std::memory_order_relaxed), 1).frames(); }
  // The message meant for `moment` lands at server frame `frame`, and every
  // later one keeps its interval from it: a play that follows the transport
  // stands on the transport's frames. Takes effect with the first message
  // at or after the moment; endLanding(moment) places those from then on by
  // their moment alone again.
  void landAt(MidiMoment moment, uint32_t frame) { tellLanding(moment, frame, true); }
  void endLanding(MidiMoment moment) { tellLanding(moment, 0, false); }
  // From landAt to endLanding the frames stay on the server's clock: when
  // that runs behind the monotonic clock (or ahead of it), the frame of a
  // moment comes this many frames later (earlier) than it did at the
  // landing, and a sender that waits as much more keeps every message in
  // time for its frame. Any thread.
  int64_t streamLagFrames() const { return lag_.load(std::memory_order_relaxed); }

  // "client:MIDI out", for routing.
  std::string portName() const;
  uint32_t sampleRate() const;

 private:
  JackPortDevice() = default;
  static int process(uint32_t frames, void* self);
  static int bufferSizeChanged(uint32_t frames, void* self);
  static void serverGone(void* self);
  int processCycle(uint32_t frames);
  void tellLanding(MidiMoment moment, uint32_t frame, bool lands);
  void takeLanding(MidiMoment moment, uint32_t latency);
  int64_t landingShift(MidiMoment moment) const { return moment >= landFrom_ ? shift_ : earlierShift_; }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  MidiEventRing<4096> ring_;
  std::atomic<uint32_t> period_{0};
  std::atomic<bool> alive_{false};
  mutable std::atomic<bool> told_{false};
  std::atomic<uint64_t> cycles_{0};  // process cycles run, for the drain at close
  std::atomic<int64_t> lag_{0};       // the mapping's lag at the last clean cycle
  uint32_t rate_ = 48000;

  // A landing told by landAt or endLanding.
  struct Landing {
    MidiMoment moment = 0;
    uint32_t frame = 0;
    bool lands = false;
  };
  Seqlock<Landing> landing_;

  // Touched by the process callback only.
  FrameMapping mapping_{48000};
  // Frames added to the mapping's for messages from landFrom_ on, and for
  // the earlier ones still queued (the part of a play before a relocate).
  uint64_t landTaken_ = 0;
  MidiMoment landFrom_ = 0;
  int64_t shift_ = 0;
  int64_t earlierShift_ = 0;
  bool holding_ = false;  // a landing is told: the mapping holds its anchor
};

}  // namespace sonavine
