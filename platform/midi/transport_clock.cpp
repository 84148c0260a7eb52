#include "platform/midi/transport_clock.h"

#include <chrono>
#include <thread>

#include "engine/midi_output.h"
#include "platform/midi/jack_port_device.h"
#include "platform/midi/monotonic_clock.h"

namespace sonavine {

namespace {

// Beyond the server's own sync timeout (two seconds by default).
constexpr MidiMoment kLongestHold = 3'000'000'000;
constexpr auto kNap = std::chrono::milliseconds(1);

}  // namespace

TransportClock::TransportClock(JackTransport& transport, JackTransport::Request request, const MidiOutput* output)
    : transport_(transport),
      output_(output),
      request_(request),
      tenths_(transport.tenthsAtOrAfter(request.frame)),
      stops_(transport.stops()) {
  transport_.take(request_.serial);
}

TransportClock::~TransportClock() {
  transport_.ready(request_.serial);
  // The tear-down's messages went at the last tick's moment, before now.
  if (JackPortDevice* p = port()) p->endLanding(monotonicNow());
}

JackPortDevice* TransportClock::port() const {
  return output_ ? dynamic_cast<JackPortDevice*>(output_->device()) : nullptr;
}

void TransportClock::start() {
  rolled_ = false;
  transport_.ready(request_.serial);
  const MidiMoment giveUp = monotonicNow() + kLongestHold;
  JackTransport::Roll roll = transport_.roll();
  while (roll.serial != request_.serial) {
    // A stop or a newer request is the cue's to tell.
    if (transport_.lost() || transport_.stops() != stops_ || transport_.request().serial != request_.serial) break;
    if (monotonicNow() > giveUp) {
      gaveUp_ = true;
      break;
    }
    std::this_thread::sleep_for(kNap);
    roll = transport_.roll();
  }
  if (roll.serial != request_.serial) {
    startAt(monotonicNow());
    return;
  }
  rolled_ = true;
  standOn(roll);
}

void TransportClock::standOn(const JackTransport::Roll& roll) {
  // Tick 0 is the server frame where the transport passes the start's time;
  // the port adds its latency, so the tick is sent that much before.
  const uint32_t rate = transport_.sampleRate();
  const uint32_t landing = roll.frame + (transport_.frameOfTenths(tenths_) - roll.position);
  JackPortDevice* p = port();
  const int64_t ahead = int64_t(int32_t(landing - roll.frame)) - (p ? p->latencyFrames() : 0);
  const MidiMoment origin = roll.moment + ahead * 1'000'000'000 / rate;
  if (p) p->landAt(origin, landing);
  lagAtStand_ = p ? p->streamLagFrames() : 0;
  startAt(origin);
  rollVersion_ = roll.version;
}

// The port keeps the ticks on the server's frames; the ticks wait as much
// longer as the server's clock has fallen behind since they stood on the
// roll (less when it ran ahead), so each is in time for its frame and none
// piles up waiting for it.
int64_t TransportClock::waitFor(int64_t due) {
  if (rolled_) {
    const JackPortDevice* p = port();
    const int64_t lag = p ? p->streamLagFrames() - lagAtStand_ : 0;
    return waitLater(due, lag * 1'000'000'000 / int64_t(transport_.sampleRate()));
  }
  std::this_thread::sleep_for(kNap);
  return 0;
}

TransportCue TransportClock::cue() {
  if (transport_.lost() || gaveUp_ || transport_.stops() != stops_) return {TransportCue::Kind::Stop};
  const JackTransport::Request latest = transport_.request();
  if (latest.serial == request_.serial) {
    // Another slow client held the roll longer than told: the ticks to come
    // wait for it, those sent already came early.
    const JackTransport::Roll roll = transport_.roll();
    if (rolled_ && roll.serial == request_.serial && roll.version != rollVersion_) standOn(roll);
    return {};
  }
  request_ = latest;
  transport_.take(request_.serial);
  tenths_ = transport_.tenthsAtOrAfter(request_.frame);
  return {TransportCue::Kind::Relocate, tenths_};
}

}  // namespace sonavine
