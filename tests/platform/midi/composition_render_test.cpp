// The one render of the tool and of the window's export: a WAV alone is the
// WAV of a render with its MIDI file, progress rises to the end, and a
// cancelled render leaves the files it would have replaced as they were.

#include "platform/midi/composition_render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "platform/midi/fluidsynth_synth.h"
#include "tests/support/file_bytes.h"
#include "tests/support/playback_rig.h"

namespace sonavine {
namespace {

using testing::PlaybackRig;

// Twenty seconds of a few notes and a controller sweep.
void compose(PlaybackRig& rig) {
  rig.storeLoop(0, {.channel = 0, .values = {60, 64, 67, 72, 71}, .unitTime = 9, .unitTimeEnd = 20, .symmetrical = 1,
                    .program = 12, .randomSpace = 2, .randomTime = 5});
  rig.storeLoop(1, {.channel = 2, .values = {0, 16000, 32767}, .unitTime = 25, .valueKind = kControl});
  rig.event(0, 0, 0);
  rig.event(2, 1, 30);
  rig.model.totalTenths = 200;
  rig.model.totalTime = tenthsToTime(200);
}

std::set<std::string> filesHere() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

class CompositionRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundfont = findSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  }
  RenderRequest request(const std::string& midi, const std::string& wav) {
    RenderRequest r;
    r.midiFile = midi;
    r.wavFile = wav;
    r.soundfont = soundfont;
    return r;
  }
  std::string soundfont;
};

TEST_F(CompositionRenderTest, TheWavAloneIsTheWavOfTheFullRender) {
  std::vector<RenderProgress> seen;
  {
    PlaybackRig rig;
    compose(rig);
    ASSERT_EQ(renderComposition(rig.model, rig.shell, rig.file, request("both.mid", "both.wav"),
                                [&](const RenderProgress& p) { seen.push_back(p); }),
              RenderOutcome::Rendered);
  }
  {
    PlaybackRig rig;
    compose(rig);
    ASSERT_EQ(renderComposition(rig.model, rig.shell, rig.file, request("", "alone.wav")), RenderOutcome::Rendered);
    EXPECT_TRUE(rig.shell.messages.empty());
  }
  EXPECT_EQ(filesHere(), (std::set<std::string>{"both.mid", "both.wav", "alone.wav"}));
  EXPECT_EQ(testing::readFileBytes("alone.wav"), testing::readFileBytes("both.wav"));

  ASSERT_GE(seen.size(), 3u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].doneTenths, seen[i - 1].doneTenths);
  for (size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_FALSE(seen[i].finished);
  EXPECT_TRUE(seen.back().finished);
  EXPECT_EQ(seen.back().doneTenths, 200);
  EXPECT_EQ(seen.back().totalTenths, 200);
}

TEST_F(CompositionRenderTest, ACancelledRenderLeavesTheOldFiles) {
  testing::writeFileBytes("song.mid", {1, 2, 3});
  testing::writeFileBytes("song.wav", {4, 5, 6});
  PlaybackRig rig;
  compose(rig);
  std::atomic<bool> cancel{false};
  int32_t lastDone = 0;
  const RenderOutcome outcome =
      renderComposition(rig.model, rig.shell, rig.file, request("song.mid", "song.wav"),
                        [&](const RenderProgress& p) {
                          lastDone = p.doneTenths;
                          if (p.doneTenths >= 50) cancel = true;
                        },
                        &cancel);
  EXPECT_EQ(outcome, RenderOutcome::Cancelled);
  EXPECT_LT(lastDone, 200);
  EXPECT_EQ(filesHere(), (std::set<std::string>{"song.mid", "song.wav"}));
  EXPECT_EQ(testing::readFileBytes("song.mid"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(testing::readFileBytes("song.wav"), (std::vector<uint8_t>{4, 5, 6}));
}

TEST_F(CompositionRenderTest, ASoundfontThatDoesNotLoadWritesNothing) {
  PlaybackRig rig;
  compose(rig);
  RenderRequest r = request("song.mid", "song.wav");
  r.soundfont = "none.sf2";
  EXPECT_EQ(renderComposition(rig.model, rig.shell, rig.file, r), RenderOutcome::SoundfontNotLoaded);
  EXPECT_TRUE(filesHere().empty());
}

}  // namespace
}  // namespace sonavine
