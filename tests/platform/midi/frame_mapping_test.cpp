#include "platform/midi/frame_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace sonavine {
namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kPeriod = 256;
constexpr uint32_t kLatency = 2 * kPeriod;
constexpr MidiMoment kSecond = 1'000'000'000;

struct Cycle {
  uint32_t frame;
  MidiMoment moment;
};

// A steady pulse sent as the play loop sends it (each message when its
// moment has come), placed as the devices place it: at the frame of its
// moment plus the latency, in the cycle that holds that frame, never before
// the cycle's start nor before the message placed last.
struct Placed {
  MidiMoment moment;
  int64_t frame;  // -1 until placed
  bool late = false;  // its frame had passed when it was placed
};

// Following, the mapping holds and each message is sent the mapping's lag
// later than its moment (earlier when the stream runs ahead), as a play
// that follows the transport sends.
std::vector<Placed> play(const std::function<bool(int, Cycle&)>& cycleAt, int notes, MidiMoment spacing,
                         bool following = false) {
  std::vector<Placed> meant;
  for (int i = 0; i < notes; ++i) {
    meant.push_back({kSecond / 2 + i * spacing, -1});                // note on
    meant.push_back({kSecond / 2 + i * spacing + spacing / 2, -1});  // its note off
  }
  FrameMapping mapping(kRate);
  std::deque<size_t> queue;
  size_t sent = 0;
  int64_t last = 0;
  Cycle c;
  int64_t frame = 0;  // the cycle's frame, not wrapping
  for (int k = 0; cycleAt(k, c); ++k) {
    frame = k == 0 ? c.frame : frame + uint32_t(c.frame - uint32_t(frame));
    const MidiMoment later = following ? mapping.lag() * kSecond / kRate : 0;
    while (sent < meant.size() && meant[sent].moment + later <= c.moment) queue.push_back(sent++);
    mapping.follow(c.frame, c.moment, kPeriod, !queue.empty(), following);
    while (!queue.empty()) {
      Placed& m = meant[queue.front()];
      const int64_t offset = int32_t(mapping.frameOf(m.moment) + kLatency - c.frame);
      if (offset >= kPeriod) break;
      m.frame = std::max<int64_t>(frame + std::max<int64_t>(offset, 0), last);
      m.late = offset < 0;
      last = m.frame;
      queue.pop_front();
    }
  }
  return meant;
}

// The stream's frame at a moment: that of the last cycle begun by then.
int64_t streamFrameAt(const std::function<bool(int, Cycle&)>& cycleAt, MidiMoment moment) {
  Cycle c;
  int64_t frame = 0;
  for (int k = 0; cycleAt(k, c) && c.moment <= moment; ++k)
    frame = k == 0 ? c.frame : frame + uint32_t(c.frame - uint32_t(frame));
  return frame;
}

// A server held up, slow or skipping periods: every message of the pulse is
// placed, in order, each note off after its note on. Where the stream fell
// behind, the waiting messages come at most a quarter closer together than
// meant (none jumps) and never further apart (none is held); the lag is
// caught up, so the pulse ends on time again.
TEST(FrameMapping, FollowsTheServerOverALongLagWithoutLosingOrBunchingNotes) {
  struct Case {
    const char* label;
    std::function<bool(int, Cycle&)> cycleAt;
    bool intervalsKept;  // false: the stream skipped frames, and the messages meant for them come late
  };
  const MidiMoment period = MidiMoment(kPeriod) * kSecond / kRate;
  constexpr int kCycles = 40 * kRate / kPeriod;  // 40 s of frames
  // Cycles at the wall's pace, the server held up for a while after 1 s.
  const auto heldUp = [period](MidiMoment held, uint32_t firstFrame) {
    return [=](int k, Cycle& c) {
      const MidiMoment at = k * period;
      c = {firstFrame + uint32_t(k) * kPeriod, at >= kSecond ? at + held : at};
      return k < kCycles;
    };
  };
  const Case cases[] = {
      {"held up 3 s", heldUp(3 * kSecond, 0), true},
      {"held up 5 s", heldUp(5 * kSecond, 0), true},
      {"held up 5 s while the frame counter wraps", heldUp(5 * kSecond, 0u - 3 * kRate), true},
      {"15 % slow",
       [period](int k, Cycle& c) {
         c = {uint32_t(k) * kPeriod, k * period * 100 / 85};
         return k < kCycles;
       },
       true},
      {"skips 2 s",
       [period](int k, Cycle& c) {
         const MidiMoment at = k * period;
         c = {uint32_t(k) * kPeriod + (at >= kSecond ? 2 * kRate : 0), at >= kSecond ? at + 2 * kSecond : at};
         return k < kCycles;
       },
       false},
  };
  constexpr int kNotes = 300;
  constexpr MidiMoment kSpacing = kSecond / 10;
  constexpr int64_t kHalfSpacingFrames = kRate / 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Placed> placed = play(c.cycleAt, kNotes, kSpacing);
    // The first message that breaks each rule, -1 when none does.
    int lost = -1, early = -1, bunched = -1, held = -1;
    const auto first = [](int& at, size_t i) { at = at < 0 ? int(i) : at; };
    for (size_t i = 0; i < placed.size(); ++i) {
      if (placed[i].frame < 0) first(lost, i);
      if (i == 0 || placed[i].frame < 0 || placed[i - 1].frame < 0) continue;
      const int64_t gap = placed[i].frame - placed[i - 1].frame;
      if (gap < 0) first(early, i);
      if (!c.intervalsKept) continue;
      if (gap < kHalfSpacingFrames - kHalfSpacingFrames / FrameMapping::kCatchUpShare - 1) first(bunched, i);
      if (gap > kHalfSpacingFrames + kPeriod) first(held, i);
    }
    EXPECT_EQ(lost, -1) << "never placed";
    EXPECT_EQ(early, -1) << "placed before the message sent before it";
    EXPECT_EQ(bunched, -1) << "closer to the one before than a catch-up allows";
    EXPECT_EQ(held, -1) << "further from the one before than meant";
    const Placed& end = placed.back();
    const int64_t waited = end.frame - streamFrameAt(c.cycleAt, end.moment);
    EXPECT_LE(waited, kLatency + kRate * FrameMapping::kMaxLagMs / 1000 + 2 * kPeriod) << "the lag was not caught up";
  }
}

// A sender that follows the held mapping's lag: however the server's clock
// goes against the monotonic one, every message lands on the frame of its
// moment from the anchor, in time, as the frames of a transport it follows.
TEST(FrameMapping, HeldItKeepsEveryMessageOnItsFrameForASenderThatFollowsItsLag) {
  const MidiMoment period = MidiMoment(kPeriod) * kSecond / kRate;
  constexpr int kCycles = 40 * kRate / kPeriod;
  const auto paced = [period](MidiMoment percent, MidiMoment heldFor) {
    return [=](int k, Cycle& c) {
      const MidiMoment at = k * period * percent / 100;
      c = {uint32_t(k) * kPeriod, at >= kSecond ? at + heldFor : at};
      return k < kCycles;
    };
  };
  const struct {
    const char* label;
    std::function<bool(int, Cycle&)> cycleAt;
  } cases[] = {{"on time", paced(100, 0)},
               {"15 % slow", paced(115, 0)},
               {"7 % fast", paced(93, 0)},
               {"held up 3 s", paced(100, 3 * kSecond)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Placed> placed = play(c.cycleAt, 300, kSecond / 10, true);
    int off = -1, late = -1;
    for (size_t i = 0; i < placed.size(); ++i) {
      const int64_t meant = placed[i].moment * kRate / kSecond + kLatency;  // the first cycle is frame 0 at moment 0
      if (placed[i].frame != meant && off < 0) off = int(i);
      if (placed[i].late && late < 0) late = int(i);
    }
    EXPECT_EQ(off, -1) << "not on its frame";
    EXPECT_EQ(late, -1) << "sent after its frame";
  }
}

}  // namespace
}  // namespace sonavine
