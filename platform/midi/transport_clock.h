#pragma once
// The clock of a play that follows JACK transport: tick 0 is the moment the
// transport passes the composition time the play starts from, a cycle after
// the play said it was ready, so nothing of the start is late. Through the
// JACK MIDI port the ticks land on the transport's frames exactly, and they
// keep to the server's clock where that drifts from the monotonic one; other
// devices place them by their moment. A stop or a relocate of the transport
// comes to the play loop as its cue. One per play, made by whoever starts
// it; holds the transport and the output device by reference.

#include <cstdint>

#include "platform/midi/jack_transport.h"
#include "platform/midi/live_clock.h"

namespace sonavine {

class JackPortDevice;
class MidiOutput;

class TransportClock : public LiveClock {
 public:
  // Takes the request: the transport waits until the play is ready for it.
  // output is the program's output, or null.
  TransportClock(JackTransport& transport, JackTransport::Request request, const MidiOutput* output);
  // Lets a transport the play still holds roll without it.
  ~TransportClock() override;

  // The composition time the play (or, after a relocate, its new part)
  // starts from: the first tenth at or after the transport's frame.
  int32_t tenths() const { return tenths_; }

  // Tells the transport the play is ready and waits for its roll (a few
  // milliseconds; up to three seconds when the server holds it).
  void start() override;
  // Before the roll no tick comes.
  int64_t waitFor(int64_t due) override;
  TransportCue cue() override;

 private:
  // Tick 0 on the roll's frame for the start's time.
  void standOn(const JackTransport::Roll& roll);
  // The open device when it is the JACK port (asked afresh: a lost one closes).
  JackPortDevice* port() const;

  JackTransport& transport_;
  const MidiOutput* output_;
  JackTransport::Request request_;
  int32_t tenths_;
  uint64_t stops_;
  uint64_t rollVersion_ = 0;
  int64_t lagAtStand_ = 0;  // the port's lag when the ticks stood on the roll
  bool rolled_ = false;
  bool gaveUp_ = false;
};

}  // namespace sonavine
