/*
 * Converts times between clock fields and a plain count of tenths, orders them, and packs track
 * events into stored bytes and back. encodeEvent and decodeEvent walk the fields in the same
 * order, so a change to one must be matched in the other.
 */
#include "engine/track_event.h"

#include "engine/byte_codec.h"

namespace sonavine {

int compareTimes(const EventTime& a, const EventTime& b) {
  // The casts make a negative field sort last: hours of -1 compare as 255, later than 99.
  const uint8_t x[4] = {uint8_t(a.hours), uint8_t(a.minutes), uint8_t(a.seconds), uint8_t(a.tenths)};
  const uint8_t y[4] = {uint8_t(b.hours), uint8_t(b.minutes), uint8_t(b.seconds), uint8_t(b.tenths)};
  for (int i = 0; i < 4; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

// 36125 tenths give 1 hour, leaving 125: 0 minutes, 12 seconds and 5 tenths.
EventTime tenthsToTime(int32_t t) {
  EventTime e;
  const int32_t hours = t / 36000;
  const int32_t minutes = (t - 36000 * hours) / 600;
  const int32_t seconds = (t - 36000 * hours - 600 * minutes) / 10;
  e.hours = static_cast<int8_t>(hours);
  e.minutes = static_cast<int8_t>(minutes);
  e.seconds = static_cast<int8_t>(seconds);
  e.tenths = static_cast<int8_t>(t - 36000 * hours - 600 * minutes - 10 * seconds);
  return e;
}

int32_t timeToTenths(const EventTime& e) {
  return 36000 * e.hours + 600 * e.minutes + 10 * e.seconds + e.tenths;
}

EventBytes encodeEvent(const TrackEvent& event) {
  EventBytes out{};
  ByteWriter w(out);
  w.i16(event.code);
  w.i8(event.time.hours);
  w.i8(event.time.minutes);
  w.i8(event.time.seconds);
  w.i8(event.time.tenths);
  return out;
}

TrackEvent decodeEvent(std::span<const uint8_t, kTrackEventSize> bytes) {
  ByteReader r(bytes);
  TrackEvent e;
  e.code = r.i16();
  e.time.hours = r.i8();
  e.time.minutes = r.i8();
  e.time.seconds = r.i8();
  e.time.tenths = r.i8();
  return e;
}

}  // namespace sonavine
