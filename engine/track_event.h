#pragma once
// Composition time and the events of a track. EventTime compares byte by
// byte as unsigned bytes, exactly as the stored form orders it.

#include <array>
#include <cstdint>
#include <span>

namespace sonavine {

inline constexpr int kTrackEventSize = 6;
inline constexpr int kTracks = 16;
inline constexpr int kEventsPerTrack = 100;

inline constexpr int16_t kSilenceCode = 100;
inline constexpr int16_t kFirstSyncCode = 101;
inline constexpr int16_t kLastSyncCode = 116;

struct EventTime {
  int8_t hours = 0;
  int8_t minutes = 0;
  int8_t seconds = 0;
  int8_t tenths = 0;

  bool operator==(const EventTime&) const = default;
};

// Byte-wise unsigned comparison: negative, zero or positive like memcmp.
int compareTimes(const EventTime& a, const EventTime& b);
inline bool operator<(const EventTime& a, const EventTime& b) { return compareTimes(a, b) < 0; }
inline bool operator<=(const EventTime& a, const EventTime& b) { return compareTimes(a, b) <= 0; }
inline bool operator>(const EventTime& a, const EventTime& b) { return compareTimes(a, b) > 0; }
inline bool operator>=(const EventTime& a, const EventTime& b) { return compareTimes(a, b) >= 0; }

EventTime tenthsToTime(int32_t tenths);
int32_t timeToTenths(const EventTime& time);

struct TrackEvent {
  int16_t code = 0;
  EventTime time;

  bool operator==(const TrackEvent&) const = default;
};

using EventBytes = std::array<uint8_t, kTrackEventSize>;
EventBytes encodeEvent(const TrackEvent& event);
TrackEvent decodeEvent(std::span<const uint8_t, kTrackEventSize> bytes);

}  // namespace sonavine
