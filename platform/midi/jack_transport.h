#pragma once
// Following JACK transport: a client of its own ("Sonavine transport") that
// watches the transport every cycle and, as a slow-sync client, holds a
// start or a relocate until the play that follows it is ready, so the play's
// first tick stands on a frame known a cycle ahead. It also starts, stops
// and moves the transport for the program's own play button. Sonavine is
// not the timebase master: its tempo is a MIDI clock setting, not bars.
// Owned by whoever follows (the application, the command-line tool); the
// plays it drives hold it by reference. Closing it closes the client.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/midi_device.h"
#include "platform/midi/seqlock.h"

typedef struct _jack_client jack_client_t;

namespace sonavine {

class JackTransport {
 public:
  // A start or a relocate the transport asked for: the transport frame it
  // rolls from. Serial 0 is none.
  struct Request {
    uint64_t serial = 0;
    uint32_t frame = 0;
  };
  // Where the transport rolls for a request: the server's frame at which
  // transport frame `position` passes, and that frame's moment.
  struct Roll {
    uint64_t serial = 0;
    uint32_t frame = 0;
    uint32_t position = 0;
    MidiMoment moment = 0;
    uint64_t version = 0;  // told again (corrected) when it changes; the publish count
  };

  // nullptr when no server runs (it never starts one).
  static std::unique_ptr<JackTransport> open(const char* clientName = "Sonavine transport");
  ~JackTransport();
  JackTransport(const JackTransport&) = delete;
  JackTransport& operator=(const JackTransport&) = delete;

  uint32_t sampleRate() const { return rate_; }
  // The server went away: nothing rolls any more.
  bool lost() const { return !alive_.load(std::memory_order_acquire); }

  // --- driving the transport (every follower moves with it)
  void start();
  void stop();
  void locate(uint32_t frame);

  // --- following it
  Request request() const;
  // A play takes the request: the transport waits for it (up to the
  // server's sync timeout) until ready. A request nobody takes within a
  // fifth of a second rolls without Sonavine.
  void take(uint64_t serial) { taken_.store(serial, std::memory_order_release); }
  // The play of the request is ready: the transport rolls at the next cycle.
  void ready(uint64_t serial) { ready_.store(serial, std::memory_order_release); }
  // The latest roll; its serial is that of the request it rolls for.
  Roll roll() const;
  // Counts the times the transport stopped.
  uint64_t stops() const { return stops_.load(std::memory_order_acquire); }
  // The transport frame of the composition time in tenths, and the first
  // tenth at or after a transport frame.
  uint32_t frameOfTenths(int32_t tenths) const;
  int32_t tenthsAtOrAfter(uint32_t frame) const;

  // JACK's thread: the sync callback (true lets the transport roll) and the
  // process callback.
  bool syncCycle(bool starting, uint32_t frame);
  void processCycle();

 private:
  JackTransport() = default;
  static void serverGone(void* self);
  void publishRequest(uint32_t frame);
  void publishRoll(uint64_t serial, uint32_t frame, uint32_t position, MidiMoment moment);

  jack_client_t* client_ = nullptr;
  uint32_t rate_ = 48000;
  std::atomic<bool> alive_{false};
  std::atomic<uint64_t> taken_{0};
  std::atomic<uint64_t> ready_{0};
  std::atomic<uint64_t> stops_{0};
  // Published by JACK's thread alone.
  Seqlock<Request> request_;
  Seqlock<Roll> roll_;

  // Touched by JACK's thread only (the sync and process callbacks).
  uint64_t serial_ = 0;
  bool pending_ = false;  // a request the sync callback has not let roll
  uint32_t pendingFrame_ = 0;
  uint32_t heldCycles_ = 0;
  int lastState_ = 0;
  int64_t predictedOffset_ = 0;  // server frame minus transport frame of the roll let go
};

}  // namespace sonavine
