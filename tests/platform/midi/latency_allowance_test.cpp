// The latency of the scheduled outputs: where it starts for each period, and
// how it follows a sending thread's lateness. A few wide steps rather than
// many narrow ones, never narrower again, never past its bound.

#include "platform/midi/latency_allowance.h"

#include <gtest/gtest.h>

#include <vector>

namespace sonavine {
namespace {

struct Seen {
  enum Kind { SenderLate, Slipped } kind;
  uint32_t frames;
  uint32_t latencyAfter;
};

struct Case {
  const char* what;
  uint32_t rate, period, step;
  uint32_t start;
  std::vector<Seen> seen;
};

TEST(LatencyAllowance, StartsAtAPeriodPlusRoomAndGrowsToTwiceTheLatenessSeenUpToItsBound) {
  using K = Seen::Kind;
  const Case cases[] = {
      // 5 ms of room is 240 frames at 48 kHz, a whole number of blocks: 256.
      {"64 frames: the room is 5 ms, not a period", 48000, 64, 64, 64 + 256, {}},
      {"256 frames: two periods", 48000, 256, 64, 512, {}},
      {"1024 frames: two periods", 48000, 1024, 64, 2048, {}},
      {"a MIDI port places to the frame", 48000, 64, 1, 64 + 240, {}},
      {"a period shorter than a block", 48000, 16, 64, 16 + 256, {}},
      {"lateness within the room changes nothing",
       48000, 64, 64, 320,
       {{K::SenderLate, 0, 320}, {K::SenderLate, 200, 320}, {K::SenderLate, 256, 320}, {K::Slipped, 0, 320}}},
      {"later than the room: twice the lateness, in whole blocks, and no narrower after",
       48000, 64, 64, 320,
       {{K::SenderLate, 300, 64 + 640}, {K::SenderLate, 100, 64 + 640}, {K::SenderLate, 640, 64 + 640},
        {K::SenderLate, 641, 64 + 1216}}},
      {"a slip counts from the room: the sender was that much later than it",
       48000, 256, 64, 512, {{K::Slipped, 100, 256 + 768}}},
      {"never more than 20 ms over the start",
       48000, 64, 64, 320, {{K::SenderLate, 48000, 64 + 256 + 960}, {K::Slipped, 5000, 64 + 256 + 960}}},
      {"44.1 kHz: the bound in whole blocks too",
       44100, 64, 64, 64 + 256, {{K::SenderLate, 44100, 64 + 256 + 832}}},
      {"to the frame at a port", 48000, 64, 1, 304, {{K::SenderLate, 241, 64 + 482}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LatencyAllowance allowance(c.rate, c.period, c.step);
    EXPECT_EQ(allowance.frames(), c.start);
    const uint32_t most = allowance.most();
    for (const Seen& s : c.seen) {
      if (s.kind == K::SenderLate)
        allowance.senderLate(s.frames);
      else
        allowance.slipped(s.frames);
      EXPECT_EQ(allowance.frames(), s.latencyAfter) << "after " << s.frames << " frames late";
      EXPECT_LE(allowance.frames(), most);
    }
  }
}

}  // namespace
}  // namespace sonavine
