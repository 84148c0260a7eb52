// How late messages came to the scheduled synthesiser, which the live device
// widens its latency by: nothing for messages due in or after the block
// that takes them, the frames past their own block for those that missed it.

#include "platform/midi/synth_schedule.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/midi/fluidsynth_synth.h"

namespace sonavine {
namespace {

TEST(SynthSchedule, TellsHowLateMessagesCameAndForgetsOnceTold) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  auto synth = FluidSynthSynth::create(soundfont, 48000);
  ASSERT_TRUE(synth);
  SynthSchedule schedule(*synth);
  FrameMapping mapping(48000);
  mapping.follow(0, 0, 256, false);  // frame f at moment f / 48 kHz
  const uint32_t latency = 128;
  std::vector<float> left(256), right(256);
  const uint8_t on[3] = {0x90, 60, 100};
  // Rounded up, so the mapping takes it back to the same frame.
  const auto momentOfFrame = [](int64_t frame) { return (frame * 1'000'000'000 + 47999) / 48000; };

  struct Case {
    const char* what;
    int64_t due;  // the message's frame plus the latency, from the start of the block that takes it
    uint32_t late;
  };
  const Case cases[] = {
      {"due in the block that takes it", 10, 0},
      {"due ahead of it", 200, 0},
      {"due 10 frames before it", -10, 10},
      {"due three blocks and 6 frames before it", -3 * 64 - 6, 3 * 64 + 6},
  };
  uint32_t start = 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(schedule.push(on, 3, momentOfFrame(start + c.due - latency)));
    schedule.render(left.data(), right.data(), 1, 64, start, mapping, latency);
    EXPECT_EQ(schedule.takeLateness(), c.late);
    EXPECT_EQ(schedule.takeLateness(), 0u);
    start += 64;
    while (schedule.queued()) {
      schedule.render(left.data(), right.data(), 1, 64, start, mapping, latency);
      start += 64;
    }
  }
}

}  // namespace
}  // namespace sonavine
