#pragma once
// Where the buffer a playback stream asks for sits on the monotonic clock:
// the moment its first frame will be heard, from the stream's own clock (the
// frames written so far and the played position the server reports). A
// server that asks in bursts as its buffer fills asks for frames that are
// heard later, not sooner, so placing by this moment keeps the messages'
// intervals whatever the requests' timing. Pure; no clock read here.

#include <algorithm>
#include <cstdint>

#include "engine/midi_device.h"

namespace sonavine {

struct StreamWriteStart {
  uint32_t frame = 0;  // the stream's frame count at the buffer's start, modulo 2^32
  // The moment whose messages belong at that frame: when it will be heard,
  // less the stream's lead (its most latency), so that a message sent on
  // time reaches the buffer that holds its frame.
  MidiMoment moment = 0;
  bool clean = false;  // false: the clock reads were not close enough to trust
};

// written: frames handed to the stream so far; playedUs: the played
// position (microseconds of the stream's frames) read between the
// monotonic moments before and after. A position read over more than
// maxReadNs is not clean: the thread was held up between the reads.
inline StreamWriteStart streamWriteStart(uint64_t written, uint32_t rate, uint64_t playedUs, MidiMoment lead,
                                         MidiMoment before, MidiMoment after, MidiMoment maxReadNs = 200'000) {
  StreamWriteStart out;
  out.frame = uint32_t(written);
  const int64_t writtenNs = int64_t(written / rate) * 1'000'000'000 + int64_t(written % rate) * 1'000'000'000 / rate;
  const MidiMoment heard = before + (after - before) / 2 + writtenNs - int64_t(playedUs) * 1000;
  out.moment = heard - lead;
  out.clean = after - before <= maxReadNs;
  return out;
}

// The most a stream's lead widens to.
inline constexpr MidiMoment kMostLeadNs = 250'000'000;

// The lead that covers a buffer whose last frame is heard endLatency after
// it was written: widened to the next millisecond where it falls short, up
// to kMostLeadNs. A server whose latency grows then delays every note after
// by as much, once, instead of letting them come late and uneven.
inline MidiMoment widenedLead(MidiMoment lead, MidiMoment endLatency) {
  if (endLatency <= lead) return lead;
  constexpr MidiMoment kMs = 1'000'000;
  return std::max(lead, std::min((endLatency + kMs - 1) / kMs * kMs, kMostLeadNs));
}

}  // namespace sonavine
