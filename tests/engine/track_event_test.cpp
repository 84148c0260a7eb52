/*
 * Pins the six-byte form of a track event: the code goes low byte first, then hours, minutes,
 * seconds and tenths.
 */
#include "engine/track_event.h"

#include <gtest/gtest.h>

#include <random>

namespace sonavine {
namespace {

TEST(TrackEventCodec, Layout) {
  const EventBytes b = encodeEvent(TrackEvent{101, EventTime{1, 2, 3, 4}});
  EXPECT_EQ(b, (EventBytes{101, 0, 1, 2, 3, 4}));
}

TEST(TrackEventCodec, DecodeThenEncodeIsByteIdentical) {
  // The fixed seed makes a failing round repeat.
  std::mt19937 gen(7);
  for (int round = 0; round < 20; ++round) {
    EventBytes eventBytes;
    for (auto& x : eventBytes) x = uint8_t(gen());
    EXPECT_EQ(encodeEvent(decodeEvent(eventBytes)), eventBytes);
  }
}

}  // namespace
}  // namespace sonavine
