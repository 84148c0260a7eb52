#include "platform/midi/stream_write_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/midi/frame_mapping.h"

namespace sonavine {
namespace {

constexpr uint32_t kRate = 48000;
constexpr MidiMoment kMs = 1'000'000;
constexpr MidiMoment kLead = 40 * kMs;

struct Request {
  MidiMoment at;    // when the server asks
  uint32_t frames;  // how much it asks for
};

// A stream that began playing its frame 0 at `begun` and plays on steadily:
// its played position at a moment, in microseconds.
uint64_t playedAt(MidiMoment begun, MidiMoment at) { return uint64_t((at - begun) / 1000); }

// However the server spaces its requests (steadily, in bursts as its buffer
// fills, one held up), a message is placed at the frame heard its lead
// after its moment: the mapping follows the stream's clock, not the
// requests' arrival. Frames count modulo 2^32, so a long play wraps.
TEST(StreamWriteStart, PlacesAMessageByWhenItsFrameIsHeardNotByWhenTheServerAsks) {
  struct Case {
    const char* label;
    uint64_t firstFrame;  // frames written before the first request
    std::vector<Request> requests;
  };
  const MidiMoment begun = 5'000 * kMs;
  const std::vector<Case> cases = {
      {"steady requests of 5 ms",
       0,
       {{begun, 240}, {begun + 5 * kMs, 240}, {begun + 10 * kMs, 240}, {begun + 15 * kMs, 240}}},
      {"a burst, then a pause as the buffer fills",
       0,
       {{begun, 1920}, {begun + 1 * kMs / 10, 240}, {begun + 2 * kMs / 10, 240}, {begun + 30 * kMs, 960}}},
      {"a request held up for 25 ms",
       480,
       {{begun + 10 * kMs, 240}, {begun + 35 * kMs, 1440}, {begun + 36 * kMs, 240}}},
      {"past 2^32 frames", (uint64_t(1) << 32) - 300, {{begun, 240}, {begun + 5 * kMs, 240}, {begun + 10 * kMs, 480}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Frame firstFrame is heard at heardFirst; the played clock started before.
    const MidiMoment heardFirst = begun + 40 * kMs;
    const MidiMoment clockBegun = heardFirst - MidiMoment(c.firstFrame * 1'000'000'000 / kRate);
    FrameMapping mapping(kRate);
    uint64_t written = c.firstFrame;
    for (const Request& r : c.requests) {
      const StreamWriteStart start =
          streamWriteStart(written, kRate, playedAt(clockBegun, r.at), kLead, r.at - 2'000, r.at + 2'000);
      ASSERT_TRUE(start.clean);
      EXPECT_EQ(start.frame, uint32_t(written));
      mapping.follow(start.frame, start.moment, r.frames, true);
      // A message meant 30 ms after the first frame was heard, less the lead.
      const MidiMoment message = heardFirst + 30 * kMs - kLead;
      const uint32_t expected = uint32_t(c.firstFrame + 30 * kRate / 1000);
      EXPECT_NEAR(double(int32_t(mapping.frameOf(message) - expected)), 0.0, 1.0) << "request at " << r.at;
      written += r.frames;
    }
  }
}

// A position read while the thread was held up says nothing sure about when
// it was read.
TEST(StreamWriteStart, AReadHeldUpIsNotClean) {
  struct Case {
    MidiMoment readNs;
    bool clean;
  };
  for (const Case& c : std::vector<Case>{{0, true}, {200'000, true}, {200'001, false}, {5 * kMs, false}}) {
    SCOPED_TRACE(c.readNs);
    EXPECT_EQ(streamWriteStart(4800, kRate, 50'000, kLead, 1'000 * kMs, 1'000 * kMs + c.readNs).clean, c.clean);
  }
}

// A server whose latency exceeds the lead widens it to the next
// millisecond, never past the bound and never narrower.
TEST(StreamWriteStart, TheLeadWidensToCoverTheServersLatency) {
  struct Case {
    MidiMoment lead, endLatency, widened;
  };
  for (const Case& c : std::vector<Case>{{40 * kMs, 39 * kMs, 40 * kMs},
                                         {40 * kMs, 40 * kMs, 40 * kMs},
                                         {40 * kMs, 40 * kMs + 1, 41 * kMs},
                                         {40 * kMs, 57 * kMs + kMs / 2, 58 * kMs},
                                         {40 * kMs, 900 * kMs, kMostLeadNs},
                                         {kMostLeadNs + kMs, 900 * kMs, kMostLeadNs + kMs}}) {
    SCOPED_TRACE(::testing::Message() << c.lead << " ns, the buffer's end heard after " << c.endLatency << " ns");
    EXPECT_EQ(widenedLead(c.lead, c.endLatency), c.widened);
  }
}

}  // namespace
}  // namespace sonavine
