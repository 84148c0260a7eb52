// The one render of the tool and of the window's export: a WAV alone is the
// WAV of a render with its MIDI file, progress rises to the end, and a
// cancelled render leaves the files it would have replaced as they were.

#include "platform/midi/composition_render.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/fluidsynth_synth.h"
#include "tests/support/failing_disk.h"
#include "tests/support/file_bytes.h"
#include "tests/support/playback_rig.h"
#include "tests/support/smf_checker.h"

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

// Seconds from the start to the last message of a MIDI file, as mido reads it.
double midiSeconds(const std::string& path) {
  const std::string command = "/usr/bin/python3 -c \"import sys, mido; print(mido.MidiFile(sys.argv[1]).length)\" '" +
                              path + "' >length.txt 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  return std::stod(testing::readFileText("length.txt"));
}

double wavSeconds(const std::string& path) { return double(testing::readFileBytes(path).size() - 44) / (4 * 44100); }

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
    ASSERT_EQ(renderComposition(rig.model, rig.shell, request("both.mid", "both.wav"),
                                [&](const RenderProgress& p) { seen.push_back(p); }),
              RenderOutcome::Rendered);
  }
  {
    PlaybackRig rig;
    compose(rig);
    ASSERT_EQ(renderComposition(rig.model, rig.shell, request("", "alone.wav")), RenderOutcome::Rendered);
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
      renderComposition(rig.model, rig.shell, request("song.mid", "song.wav"),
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

// The silent play that counts the notes takes a while for a long piece: a
// cancel ends it at its first poll, before the notes that start later, and
// the render then writes nothing.
TEST_F(CompositionRenderTest, ACancelStopsTheCountingPlayToo) {
  testing::writeFileBytes("song.wav", {4, 5, 6});
  PlaybackRig rig;
  for (int t = 0; t < 16; ++t) {
    rig.storeLoop(t, {.channel = t, .values = {int16_t(40 + t), int16_t(50 + t)}, .unitTime = 30});
    rig.event(t, int16_t(t), 100);
  }
  rig.model.totalTenths = 300;
  rig.model.totalTime = tenthsToTime(300);
  ASSERT_GT(chosenRenderThreads(rig.model, 0, 8), 1);
  const std::atomic<bool> cancel{true};
  EXPECT_EQ(chosenRenderThreads(rig.model, 0, 8, &cancel), 1);

  bool progressed = false;
  EXPECT_EQ(renderComposition(rig.model, rig.shell, request("song.mid", "song.wav"),
                              [&](const RenderProgress&) { progressed = true; }, &cancel),
            RenderOutcome::Cancelled);
  EXPECT_FALSE(progressed);
  EXPECT_EQ(filesHere(), (std::set<std::string>{"song.wav"}));
  EXPECT_EQ(testing::readFileBytes("song.wav"), (std::vector<uint8_t>{4, 5, 6}));
}

TEST_F(CompositionRenderTest, ASoundfontThatDoesNotLoadWritesNothing) {
  PlaybackRig rig;
  compose(rig);
  RenderRequest r = request("song.mid", "song.wav");
  r.soundfont = "none.sf2";
  EXPECT_EQ(renderComposition(rig.model, rig.shell, r), RenderOutcome::SoundfontNotLoaded);
  EXPECT_TRUE(filesHere().empty());
}

// Whichever file meets its limit first, both end there: the WAV at its
// limit with the MIDI file a moment later (the next look at the limits)
// and every note ended; the MIDI file at its limit with the WAV after it
// by the ring-out.
TEST_F(CompositionRenderTest, EitherFileAtItsLimitEndsBoth) {
  {
    PlaybackRig rig;
    compose(rig);
    RenderRequest r = request("wav.mid", "wav.wav");
    r.maxWavDataBytes = 5 * 4 * 44100;
    EXPECT_EQ(renderComposition(rig.model, rig.shell, r), RenderOutcome::WavAtLimit);
    EXPECT_EQ(wavSeconds("wav.wav"), 5.0);
    EXPECT_GT(midiSeconds("wav.mid"), 4.0);
    EXPECT_LT(midiSeconds("wav.mid"), 6.0);
    std::string error;
    const auto smf = testing::checkSmf(testing::readFileBytes("wav.mid"), error);
    ASSERT_TRUE(smf) << error;
    EXPECT_TRUE(testing::notesLeftOn(*smf).empty());
  }
  {
    PlaybackRig rig;
    compose(rig);
    RenderRequest r = request("midi.mid", "midi.wav");
    r.maxRecordingBytes = 1024;
    EXPECT_EQ(renderComposition(rig.model, rig.shell, r), RenderOutcome::RenderedWithFault);
    EXPECT_FALSE(rig.shell.messages.empty());  // the recording's own report
    const double midi = midiSeconds("midi.mid");
    EXPECT_GT(midi, 1.0);
    EXPECT_LT(midi, 15.0);
    EXPECT_GT(wavSeconds("midi.wav"), midi + 1.0);
    EXPECT_LT(wavSeconds("midi.wav"), midi + 3.5);
  }
}

// The sound streams to its file as it is rendered: a disk that fills at any
// point of it fails the render and leaves the old file and nothing else.
TEST_F(CompositionRenderTest, ADiskThatFillsDuringTheRenderLeavesTheOldFiles) {
  testing::writeFileBytes("song.wav", {4, 5, 6});
  const auto before = testing::directoryContent();
  for (rlim_t full : {rlim_t(0), rlim_t(44), rlim_t(100'000), rlim_t(3'000'000)}) {
    SCOPED_TRACE(full);
    PlaybackRig rig;
    compose(rig);
    RenderOutcome outcome;
    {
      testing::DiskFullAt disk(full);
      outcome = renderComposition(rig.model, rig.shell, request("", "song.wav"));
    }
    EXPECT_EQ(outcome, RenderOutcome::WavNotWritten);
    EXPECT_EQ(testing::directoryContent(), before);
  }
}

// The threads go where they pay: a few tracks get one, sixteen several,
// never more than the cores given.
TEST(CompositionRenderThreads, FollowTheNotesSoundingAtOnce) {
  struct Case {
    int tracks;
    int cores;
    int expected;
  };
  for (const Case& c : {Case{1, 8, 1}, Case{4, 8, 1}, Case{8, 8, 2}, Case{16, 8, 4}, Case{16, 3, 3}, Case{16, 1, 1},
                        Case{16, 0, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.tracks << " tracks on " << c.cores << " cores");
    PlaybackRig rig;
    for (int t = 0; t < c.tracks; ++t) {
      rig.storeLoop(t, {.channel = t, .values = {int16_t(40 + t), int16_t(50 + t)}, .unitTime = 30});
      rig.event(t, int16_t(t), 0);
    }
    rig.model.totalTenths = 100;
    rig.model.totalTime = tenthsToTime(100);
    EXPECT_EQ(chosenRenderThreads(rig.model, 0, c.cores), c.expected);
  }
}

// A render's voice threads take no real-time priority, even where the
// system would grant it: an hour's export must leave the desktop (and its
// sound server) their cores.
TEST(CompositionRenderThreads, RunAtNormalPriority) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  auto renderer = FluidSynthRenderer::create(soundfont, 44100, 4);
  ASSERT_TRUE(renderer);
  renderer->renderFrames(SynthSchedule::kBlock);
  int voiceThreads = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (!testing::readFileText((task.path() / "comm").string()).starts_with("mixer")) continue;
    ++voiceThreads;
    const pid_t tid = pid_t(std::stol(task.path().filename().string()));
    EXPECT_EQ(sched_getscheduler(tid), SCHED_OTHER) << "thread " << tid;
  }
  EXPECT_EQ(voiceThreads, 3);  // beside the calling thread
}

// Sixteen tracks of short notes, a message in nearly every block: the voices
// shared out over threads sum to the same sound as on one, and the render's
// own choice gives that sound too.
TEST_F(CompositionRenderTest, EveryThreadCountWritesTheSameWav) {
  const auto composeDense = [](PlaybackRig& rig) {
    for (int t = 0; t < kTracks; ++t) {
      std::vector<int16_t> values;
      for (int i = 0; i <= 11; ++i) values.push_back(int16_t(40 + 3 * i + t));
      rig.storeLoop(t, {.channel = t, .values = values, .unitTime = 1, .symmetrical = 1});
      rig.event(t, int16_t(t), t % 4);
    }
    rig.model.totalTenths = 60;
    rig.model.totalTime = tenthsToTime(60);
  };
  std::vector<uint8_t> oneThread;
  for (int threads : {1, 2, 4, 0}) {
    SCOPED_TRACE(threads);
    PlaybackRig rig;
    composeDense(rig);
    RenderRequest r = request("", "dense.wav");
    r.threads = threads;
    ASSERT_EQ(renderComposition(rig.model, rig.shell, r), RenderOutcome::Rendered);
    const std::vector<uint8_t> wav = testing::readFileBytes("dense.wav");
    if (threads == 1) {
      oneThread = wav;
      ASSERT_GT(oneThread.size(), 44u + 6 * 4 * 44100);
    } else {
      EXPECT_TRUE(wav == oneThread);
    }
  }
}

}  // namespace
}  // namespace sonavine
