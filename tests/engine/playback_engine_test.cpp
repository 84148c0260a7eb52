#include "engine/playback_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/time_line.h"
#include "tests/support/playback_rig.h"

namespace sonavine {
namespace {

using testing::LoopShape;
using testing::makeLoop;
using Bytes = std::vector<uint8_t>;

class PlaybackEngineTest : public ::testing::Test, protected testing::PlaybackRig {
 protected:
  // Working copy 0 started on track 0, as the single-loop player does.
  void startTrack0(const LoopShape& shape, const NotesFilter& filter = NotesFilter::allAllowed()) {
    model.workingLoops[0] = makeLoop(shape);
    model.workingFilters[0] = filter;
    engine.activateTrack(0, kNow);
  }
  void playUnits(int n) {
    for (int i = 0; i < n; ++i) engine.playUnit(0, view, kNow);
  }
};

NotesFilter only(std::initializer_list<int> pitchClasses) {
  NotesFilter f;
  for (int n = 0; n < 128; ++n)
    for (int pc : pitchClasses)
      if (n % 12 == pc) f.allowed[n] = 1;
  return f;
}

TEST(RandomGenerator, StartsAtStateOneAndIsTheShortLinearCongruence) {
  RandomGenerator r;
  EXPECT_EQ(r.rand(), 346);
  EXPECT_EQ(r.rand(), 130);
  EXPECT_EQ(r.rand(), 10982);
  EXPECT_EQ(r.below(11), 1090 * 11 / 32768);
}

TEST_F(PlaybackEngineTest, EqualUnitTimesPlayAUnitEvery51Ms) {
  storeLoop(0, {.values = {60, 61, 62, 63}, .unitTime = 5});
  event(0, 0, 0);
  playComposition(10);
  const auto on = sent(0x90);
  ASSERT_GE(on.size(), 10u);
  EXPECT_EQ(on[0].first, 101);  // taken at the first tenth, due on the next tick
  for (size_t i = 1; i < on.size(); ++i) EXPECT_EQ(on[i].first - on[i - 1].first, 51) << i;
}

TEST_F(PlaybackEngineTest, RepeatedValuesHoldTheNote) {
  startTrack0({.values = {60, 60, 62}});
  playUnits(4);
  EXPECT_EQ(outputs.bytes(), (std::vector<Bytes>{{0xC0, 0},  // program change at the start
                                                 {0x90, 60, 127},
                                                 {0x80, 60, 0},
                                                 {0x90, 62, 127},
                                                 {0x80, 62, 0},
                                                 {0x90, 60, 127}}));
}

TEST_F(PlaybackEngineTest, SymmetricalAndRestartingOrders) {
  startTrack0({.values = {60, 61, 62, 63}, .symmetrical = 1});
  playUnits(10);
  EXPECT_EQ(notesOn(), (std::vector<int>{60, 61, 62, 63, 62, 61, 60, 61, 62, 63}));
  outputs.messages.clear();
  startTrack0({.values = {60, 61, 62, 63}, .symmetrical = 0});
  playUnits(9);
  EXPECT_EQ(notesOn(), (std::vector<int>{60, 61, 62, 63, 60, 61, 62, 63, 60}));
}

TEST_F(PlaybackEngineTest, FilterSearchesTowardsThePreviousNote) {
  struct Case {
    const char* what;
    NotesFilter filter;
    int16_t low, high;
    int previous;  // sounding before the first unit, -1 none
    std::vector<int16_t> values;
    std::vector<int> notes;  // -1: a silent unit
  };
  const Case cases[] = {
      {"down to the only note", only({0}), 0, 127, 55, {64}, {60}},
      {"down, but low bound above it", only({0}), 61, 127, 55, {64}, {-1}},
      {"rising through C E G", only({0, 4, 7}), 0, 127, -1, {60, 61, 62}, {60, 60, 60}},
      {"falling through C E G", only({0, 4, 7}), 0, 127, -1, {64, 63}, {64, 64}},
      {"all blocked", NotesFilter{}, 0, 127, -1, {60, 62}, {-1, -1}},
      {"low bound itself blocked", only({0}), 50, 127, 40, {50}, {-1}},
      {"no previous note searches down", only({0}), 0, 127, -1, {62}, {60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopShape shape{.values = c.values, .lowValue = c.low, .highValue = c.high};
    startTrack0(shape, c.filter);
    model.playStates[0].soundingNote = static_cast<int16_t>(c.previous);
    std::vector<int> got;
    for (size_t i = 0; i < c.values.size(); ++i) {
      engine.playUnit(0, view, kNow);
      got.push_back(model.playStates[0].soundingNote);
    }
    EXPECT_EQ(got, c.notes);
  }
}

TEST_F(PlaybackEngineTest, OutOfRangeValuesAreClamped) {
  // Control: held on 0..32767, so the deviation reaches every data byte.
  startTrack0({.values = {32767, 0}, .valueKind = kControl, .randomSpace = 32767});
  std::vector<int> data;
  for (int i = 0; i < 200; ++i) {
    engine.playUnit(0, view, kNow);
    EXPECT_LE(model.playStates[0].lastValue, 32767);
    EXPECT_GE(model.playStates[0].lastValue, 0);
  }
  int nonZero = 0;
  for (const auto& [ms, b] : sent(0xB0)) nonZero += b[2] != 0;
  EXPECT_GT(nonZero, 50);
  // Notes from a damaged record never index the filter out of bounds.
  outputs.messages.clear();
  startTrack0({.values = {300, -5}, .lowValue = -20, .highValue = 400}, only({11}));
  playUnits(2);
  EXPECT_EQ(notesOn(), (std::vector<int>{119, 11}));  // 127 and 0 are blocked
}

TEST_F(PlaybackEngineTest, SweepRunsOnePastEachEndAndRandomTimeLengthens) {
  startTrack0({.unitTime = 2, .unitTimeEnd = 4});
  std::vector<int> swept;
  for (int i = 0; i < 46; ++i) {
    engine.sweepDurations();
    swept.push_back(model.playStates[0].sweptDuration);
  }
  EXPECT_EQ(swept[0], 21);
  EXPECT_EQ(*std::max_element(swept.begin(), swept.end()), 41);
  EXPECT_EQ(*std::min_element(swept.begin(), swept.end()), 19);
  EXPECT_EQ(model.playStates[0].unitDuration, swept.back());

  startTrack0({.unitTime = 5, .randomTime = 3});
  std::set<int> durations;
  for (int i = 0; i < 100; ++i) {
    engine.playUnit(0, view, kNow);
    durations.insert(model.playStates[0].unitDuration);
  }
  EXPECT_GT(durations.size(), 5u);
  EXPECT_GE(*durations.begin(), 50);
  EXPECT_LT(*durations.rbegin(), 80);
}

TEST_F(PlaybackEngineTest, SilenceFirstAndEqualTimeEvents) {
  storeLoop(0, {.channel = 0, .program = 5});
  storeLoop(1, {.channel = 1, .program = 9});
  storeLoop(2, {.channel = 2, .program = 11});
  event(0, kSilenceCode, 0);
  event(0, 2, 10);
  event(1, 1, 5);
  event(1, 0, 5);  // goes before slot 1, so slot 1 follows a tenth later
  playComposition(526);
  const auto programs = sent(0xC0);
  ASSERT_EQ(programs.size(), 3u);
  EXPECT_EQ(programs[0], (std::pair<int64_t, Bytes>{500, {0xC0, 5}}));
  EXPECT_EQ(programs[1], (std::pair<int64_t, Bytes>{600, {0xC1, 9}}));
  EXPECT_EQ(programs[2], (std::pair<int64_t, Bytes>{1000, {0xC2, 11}}));
  const auto on = sent(0x90);
  ASSERT_FALSE(on.empty());
  EXPECT_EQ(on.front().first, 501);
  for (const auto& [ms, b] : on)
    if (b[0] == 0x92) {
      EXPECT_EQ(ms, 1001);  // the track starting with a silence plays from its loop on
      break;
    }
  EXPECT_EQ(view.lights[0], 1);
  EXPECT_EQ(view.lights[2], 0);
}

TEST_F(PlaybackEngineTest, SyncTopWithPlayingAndIdleTracks) {
  storeLoop(0, {.channel = 0, .unitTime = 5});
  storeLoop(1, {.channel = 1, .unitTime = 12, .randomTime = 4});
  event(0, 0, 0);
  event(1, 1, 0);
  event(0, kFirstSyncCode + 1, 10);
  playComposition(526);
  std::vector<int64_t> ch0, ch1;
  for (const auto& [ms, b] : sent(0x90)) (b[0] == 0x90 ? ch0 : ch1).push_back(ms);
  std::vector<int64_t> after0, after1;
  for (auto ms : ch0) if (ms >= 1000) after0.push_back(ms);
  for (auto ms : ch1) if (ms >= 1000) after1.push_back(ms);
  ASSERT_GE(after0.size(), 10u);
  EXPECT_EQ(after0, after1);  // both tracks play at the same moments from the top on
  EXPECT_EQ(after0[0], 1000);

  // Naming a track that is not playing copies its last durations only.
  model.playStates[2] = TrackPlayState{};
  model.playStates[2].unitDuration = 77;
  model.workingLoops[2].unitTimeStart = 3;
  model.workingLoops[2].unitTimeEnd = 9;
  startTrack0({.unitTime = 5, .randomTime = 2});
  event(0, kFirstSyncCode + 2, 30);
  model.playPosition = tenthsToTime(30);
  model.playStates[0].nextEventIndex = model.tracks[0].lastEventIndex;
  model.playStates[0].nextEventTime = tenthsToTime(30);
  engine.processDueEvents(kNow);
  const TrackPlayState& t0 = model.playStates[0];
  EXPECT_EQ(t0.active, 1);
  EXPECT_EQ(t0.unitDuration, 77);
  EXPECT_EQ(t0.sweptDuration, 77);
  EXPECT_EQ(t0.msCounter, 0);
  EXPECT_EQ(t0.unitDue, 1);
  EXPECT_EQ(model.playStates[2].active, 0);
  EXPECT_EQ(model.playStates[2].unitDue, 1);
  EXPECT_EQ(model.workingLoops[0].unitTimeEnd, 9);
  EXPECT_EQ(model.workingLoops[0].randomTime, 0);
  EXPECT_EQ(t0.nextEventIndex, -1);
}

TEST_F(PlaybackEngineTest, StopTearDownWithAndWithoutRecording) {
  model.sendStop = 1;
  model.controllerDefaults[7] = 32767;
  storeLoop(0, {.channel = 3, .values = {60, 61}, .unitTime = 50});
  event(0, 0, 0);
  for (bool record : {false, true}) {
    SCOPED_TRACE(record);
    outputs.messages.clear();
    OfflineClock clock(4);
    view.input = [&](int&, int&) { return clock.now() >= 240 ? PlaybackInput::Stop : PlaybackInput::None; };
    model.totalTenths = 1800;
    model.totalTime = tenthsToTime(1800);
    model.playingComposition = 1;
    model.playPosition = {};
    model.compositionWindow.cursorX = 0;
    if (record) recorder.beginRecording(engine.hundredths);
    engine.runPlayback(view, clock);
    const auto all = outputs.bytes();
    ASSERT_EQ(all.size(), 2u + 1 + 1 + 16);  // program, note, Stop, note off, 16 defaults
    EXPECT_EQ(all[1], (Bytes{0x93, 60, 127}));
    EXPECT_EQ(all[2], (Bytes{0xFC}));
    EXPECT_EQ(all[3], (Bytes{0x83, 60, 0}));
    EXPECT_EQ(all[4], (Bytes{0xB0, 7, 127}));
    EXPECT_EQ(all[19], (Bytes{0xBF, 7, 127}));
    EXPECT_EQ(model.playStates[0].soundingNote, -1);
    EXPECT_EQ(model.playStates[0].active, 0);
    if (record) {
      EXPECT_EQ(recorder.recording, 1);  // the defaults left it on
      const Bytes ch3 = recorder.recordBuffers[3].bytes();
      // The program change is recorded in the pass of tick 100 with the deltas
      // of the pass before (9 hundredths: 86 ticks), the note on one hundredth
      // later (9 ticks), the note off at the stop (tick 240: 14 hundredths).
      EXPECT_EQ(ch3, (Bytes{0x56, 0xC3, 0, 0x09, 0x93, 60, 127, 0x81, 0x06, 0x83, 60, 0}));
      for (int j = 0; j < 16; ++j)
        if (j != 3) {
          EXPECT_EQ(recorder.recordLengths[j], 0u) << j;
        }
      recorder.releaseRecording();
    }
  }
}

// 526 tenths put the cursor one pixel further each tenth, so the time never
// falls back to the pixel's and the fast-forward meets the full play.
TEST_F(PlaybackEngineTest, FastForwardMatchesTheFullPlay) {
  storeLoop(0, {.channel = 0, .values = {60, 62, 64, 65, 67}, .unitTime = 7, .unitTimeEnd = 13, .symmetrical = 1});
  storeLoop(1, {.channel = 1, .values = {40, 41, 43}, .unitTime = 9, .program = 33});
  event(0, 0, 0);
  event(1, 1, 100);  // starts at 0:0:10:0, inside the skipped half minute
  playComposition(526);
  std::vector<std::pair<int64_t, Bytes>> tail;
  for (const auto& m : sent(0x90))
    if (m.first > 30000) tail.push_back({m.first - 30000, m.second});

  outputs.messages.clear();
  moveTimeLine(model, timeLinePixelAt(model, 300));
  ASSERT_EQ(model.playPosition, tenthsToTime(300));
  shell.clear();
  playComposition(526);
  EXPECT_EQ(shell.log.front(), "wait");
  const auto programs = sent(0xC0);
  ASSERT_EQ(programs.size(), 2u);
  EXPECT_EQ(programs[1], (std::pair<int64_t, Bytes>{0, {0xC1, 33}}));
  EXPECT_EQ(sent(0x90), tail);
}

TEST_F(PlaybackEngineTest, StartingAtOneMinuteRunsItSilently) {
  storeLoop(0, {.channel = 0, .unitTime = 5, .program = 21});
  storeLoop(1, {.channel = 1, .unitTime = 7, .program = 22});
  event(0, 0, 100);
  event(1, 1, 500);
  model.playPosition = tenthsToTime(600);
  model.compositionWindow.cursorX = 175;
  playComposition(1800);
  const auto all = sent();
  ASSERT_GE(all.size(), 3u);
  // Both program changes before the play starts, and no note of the minute.
  EXPECT_EQ(all[0], (std::pair<int64_t, Bytes>{0, {0xC0, 21}}));
  EXPECT_EQ(all[1], (std::pair<int64_t, Bytes>{0, {0xC1, 22}}));
  for (size_t i = 2; i < all.size(); ++i) EXPECT_GT(all[i].first, 0);
  EXPECT_EQ(model.playPosition, tenthsToTime(1800));
}

TEST(TimeLine, PixelsAndTimes) {
  testing::RecordingShell shell;
  CompositionModel model(shell);
  struct Case {
    int32_t total, tenths;
    int pixel;
    int32_t pixelTenths;  // the time the pixel stands for
  };
  const Case cases[] = {{1800, 600, 175, 598}, {1800, 1800, 526, 1800}, {526, 300, 300, 300},
                        {36000, 35999, 525, 35931}, {1800, 0, 0, 0}};
  for (const Case& c : cases) {
    model.totalTenths = c.total;
    EXPECT_EQ(timeLinePixelAt(model, c.tenths), c.pixel) << c.total << "/" << c.tenths;
    moveTimeLine(model, c.pixel);
    EXPECT_EQ(model.compositionWindow.cursorX, c.pixel);
    EXPECT_EQ(model.playPosition, tenthsToTime(c.pixelTenths)) << c.total << "/" << c.tenths;
  }
  EventTime t = tenthsToTime(35999);  // 0:59:59.9
  advanceOneTenth(t);
  EXPECT_EQ(t, tenthsToTime(36000));
}

TEST_F(PlaybackEngineTest, CursorMovesAtItsRateAndTheTimeFollowsThePixel) {
  playComposition(1800);
  ASSERT_EQ(view.timeLine.size(), 526u);
  // Each move starts where the line stands: the view erases it there.
  for (int i = 0; i < 526; ++i) {
    ASSERT_EQ(view.timeLine[i], i + 1);
    ASSERT_EQ(view.linesAtDraw[i], i);
  }
  EXPECT_EQ(model.playPosition, tenthsToTime(1800));
  EXPECT_EQ(model.compositionWindow.cursorX, 526);
  EXPECT_EQ(view.resets, 1);
}

TEST_F(PlaybackEngineTest, SkippedTicksGiveTheSamePerformanceAsOnePassPerTick) {
  storeLoop(0, {.channel = 0, .unitTime = 3, .unitTimeEnd = 8, .randomSpace = 4, .randomTime = 2});
  storeLoop(1, {.channel = 1, .values = {1000, 9000, 32000}, .unitTime = 1, .valueKind = kControl});
  event(0, 0, 0);
  event(1, 1, 3);
  event(2, 0, 7);
  event(2, kFirstSyncCode + 0, 15);
  model.sendClock = 1;
  playComposition(40, true);
  const auto skipped = outputs.messages;
  const auto skippedBuffers = recorder.recordBuffers;
  recorder.releaseRecording();

  testing::PlaybackRig plain;
  plain.storeLoop(0, {.channel = 0, .unitTime = 3, .unitTimeEnd = 8, .randomSpace = 4, .randomTime = 2});
  plain.storeLoop(1, {.channel = 1, .values = {1000, 9000, 32000}, .unitTime = 1, .valueKind = kControl});
  plain.event(0, 0, 0);
  plain.event(1, 1, 3);
  plain.event(2, 0, 7);
  plain.event(2, kFirstSyncCode + 0, 15);
  plain.model.sendClock = 1;
  plain.model.totalTenths = 40;
  plain.model.totalTime = tenthsToTime(40);
  plain.model.playingComposition = 1;
  plain.recorder.beginRecording(plain.engine.hundredths);
  plain.engine.beginPlayback(plain.view, false, 0);
  MidiMoment at = kNow;
  for (int64_t tick = 1;; ++tick) {
    plain.engine.timerTick();
    at = tick * 1'000'000;
    if (!plain.engine.pass(plain.view, at)) break;
  }
  plain.engine.endPlayback(plain.view, at);
  ASSERT_EQ(plain.outputs.messages.size(), skipped.size());
  for (size_t i = 0; i < skipped.size(); ++i) {
    EXPECT_EQ(plain.outputs.messages[i].bytes, skipped[i].bytes) << i;
    EXPECT_EQ(plain.outputs.messages[i].moment, skipped[i].moment) << i;
  }
  for (int j = 0; j < kMidiChannels; ++j)
    EXPECT_EQ(plain.recorder.recordBuffers[j].bytes(), skippedBuffers[j].bytes()) << j;
}

TEST_F(PlaybackEngineTest, GraphModeCursorAndPiano) {
  model.workingLoops[0] = makeLoop({.values = {60, 61, 62, 63}});
  model.piano.pianoNote = 70;
  int step = 0;
  OfflineClock clock(4);  // the input is polled at every tick that has come, in ms
  view.input = [&](int& x, int& y) {
    if (step == 0 && clock.now() >= 8) {
      ++step;
      x = 12;
      y = 34;
      return PlaybackInput::PianoPress;
    }
    if (step == 1 && clock.now() >= 12) {
      ++step;
      return PlaybackInput::PianoRelease;
    }
    return clock.now() >= 264 ? PlaybackInput::Stop : PlaybackInput::None;  // after 6 units of 51 ms
  };
  engine.runPlayback(view, clock, true, 10.0);
  // The line stands where the next unit will be; it leaves the graph while
  // the restart is pending, and is erased at the end.
  EXPECT_EQ(view.graph, (std::vector<int>{0, -1, 10, -11, 20, -21, 0, -1, 10, -11}));
  EXPECT_EQ(view.pianoPresses, (std::vector<std::pair<int, int>>{{12, 34}}));
  EXPECT_EQ(model.piano.pianoNote, -1);
  const auto offs = sent(0x80);
  ASSERT_FALSE(offs.empty());
  EXPECT_EQ(offs[0].second, (Bytes{0x80, 70, 0}));

  // Outside the graph a press on the piano is an ordinary click: it stops.
  view.input = [](int&, int&) { return PlaybackInput::PianoPress; };
  engine.runPlayback(view, clock);
  EXPECT_EQ(model.playStates[0].active, 0);
}

}  // namespace
}  // namespace sonavine

namespace sonavine {
namespace {

TEST_F(PlaybackEngineTest, ALostOutputEndsThePlayAndIsSaidOnce) {
  storeLoop(0, {.channel = 1, .values = {60, 62, 64}, .unitTime = 20});
  event(0, 0, 0);
  outputs.devices[0].lostAfter = 6;  // the server goes away after six messages

  playComposition(600);
  EXPECT_EQ(outputs.messages.size(), 6u);
  EXPECT_EQ(outputs.sendsTried, 7);  // nothing more is tried once it is gone
  ASSERT_EQ(shell.texts(), std::vector<std::string>{"The MIDI port is not available !"});
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(outputs.closes, std::vector<unsigned>{0});
  EXPECT_TRUE(output.wasLost());
  EXPECT_FALSE(output.isOpen());
  EXPECT_EQ(model.playStates[0].soundingNote, -1);
  const int endedAt = view.timeLine.back();

  // Without a device the next play runs to its end in silence, unannounced.
  shell.clear();
  view.timeLine.clear();
  model.playPosition = {};
  model.compositionWindow.cursorX = 0;
  playComposition(600);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_GT(view.timeLine.back(), endedAt + 100);
  EXPECT_EQ(outputs.sendsTried, 7);
}

}  // namespace
}  // namespace sonavine

#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

// A virtual clock whose transport stops or jumps at given ticks, counted
// over the whole play; its moments go on growing across the jumps.
class CueingClock : public OfflineClock {
 public:
  explicit CueingClock(std::vector<std::pair<int64_t, TransportCue>> cues) : OfflineClock(1), cues_(std::move(cues)) {}
  void start() override {
    before_ += now();
    OfflineClock::start();
  }
  MidiMoment momentOf(int64_t tick) const override { return OfflineClock::momentOf(before_ + tick); }
  TransportCue cue() override {
    if (next_ < cues_.size() && before_ + now() >= cues_[next_].first) return cues_[next_++].second;
    return {};
  }

 private:
  std::vector<std::pair<int64_t, TransportCue>> cues_;
  size_t next_ = 0;
  int64_t before_ = 0;
};

constexpr TransportCue kStop{TransportCue::Kind::Stop};
TransportCue relocateTo(int32_t tenths) { return {TransportCue::Kind::Relocate, tenths}; }

class TransportCueTest : public PlaybackEngineTest {
 protected:
  // No random draws, and loop 1 from 0:0:4:0: a play from 0:0:5:0 differs
  // from one at the start.
  void SetUp() override {
    storeLoop(0, {.channel = 0, .values = {60, 64, 67}, .unitTime = 10});
    storeLoop(1, {.channel = 0, .values = {70, 72, 75, 77}, .unitTime = 7});
    storeLoop(2, {.channel = 9, .values = {36, 38}, .unitTime = 25});
    event(0, 0, 0);
    event(0, 1, 40);
    event(1, 2, 5);
    model.totalTenths = 263;
    model.totalTime = tenthsToTime(263);
    model.playingComposition = 1;
  }
  void play(std::vector<std::pair<int64_t, TransportCue>> cues) {
    CueingClock clock(std::move(cues));
    engine.runPlayback(view, clock);
  }
  std::vector<Bytes> bytesFrom(size_t first) const {
    std::vector<Bytes> out;
    for (size_t i = first; i < outputs.messages.size(); ++i) out.push_back(outputs.messages[i].bytes);
    return out;
  }
  // Note ons and offs with their ms from the first note on at or after index first.
  std::vector<std::pair<int64_t, Bytes>> notesFrom(size_t first) const {
    std::vector<std::pair<int64_t, Bytes>> out;
    for (size_t i = first; i < outputs.messages.size(); ++i) {
      const testing::RecordedMessage& m = outputs.messages[i];
      const int kind = m.bytes[0] & 0xF0;
      if (kind == 0x90 || (!out.empty() && kind == 0x80)) out.push_back({m.moment / 1'000'000, m.bytes});
    }
    const int64_t start = out.empty() ? 0 : out.front().first;
    for (auto& n : out) n.first -= start;
    return out;
  }
};

// A jump closes every sounding note, then plays what a start at the new
// place plays; a stop, or a place past the end, ends the play as a key
// release does; a dozen jumps a second leave nothing on.
TEST_F(TransportCueTest, AJumpGoesOnAsAStartThereAndAStopOrThePlacePastTheEndEndsThePlay) {
  // To 0:0:0:2, before track 1's first event: no event of its closes its note.
  play({{700, relocateTo(2)}, {1700, kStop}});
  // The jump's moment (tick 700) leaves nothing sounding; the new place
  // plays from the tick after it.
  std::vector<Bytes> untilJump;
  size_t atJump = 0;
  for (size_t i = 0; i < outputs.messages.size(); ++i) {
    if (outputs.messages[i].moment <= 700'000'000) untilJump.push_back(outputs.messages[i].bytes);
    else if (!atJump) atJump = i;
  }
  EXPECT_EQ(testing::soundingNotes(untilJump), (std::map<std::pair<int, int>, int>{}));
  EXPECT_EQ(testing::soundingNotes(bytesFrom(0)), (std::map<std::pair<int, int>, int>{}));
  const std::vector<std::pair<int64_t, Bytes>> afterJump = notesFrom(atJump);

  // A start at 0:0:0:2, stopped as long after its start.
  outputs.messages.clear();
  placeTimeLineAt(model, 2);
  play({{1000, kStop}});
  const std::vector<std::pair<int64_t, Bytes>> started = notesFrom(0);
  const auto firstSecond = [](std::vector<std::pair<int64_t, Bytes>> notes) {
    std::erase_if(notes, [](const auto& n) { return n.first >= 900; });
    return notes;
  };
  ASSERT_GT(firstSecond(started).size(), 10u);
  EXPECT_EQ(firstSecond(afterJump), firstSecond(started));

  // Past the end: the tear-down, and no note on after the jump.
  outputs.messages.clear();
  placeTimeLineAt(model, 0);
  play({{300, relocateTo(263)}});
  ASSERT_FALSE(outputs.messages.empty());
  EXPECT_LT(outputs.messages.back().moment, 301'000'000);
  EXPECT_EQ(testing::soundingNotes(bytesFrom(0)), (std::map<std::pair<int, int>, int>{}));

  outputs.messages.clear();
  std::vector<std::pair<int64_t, TransportCue>> burst;
  for (int i = 0; i < 12; ++i) burst.push_back({200 + 83 * i, relocateTo(i % 2 ? 50 : 10 + i)});
  burst.push_back({1500, kStop});
  play(burst);
  EXPECT_EQ(testing::soundingNotes(bytesFrom(0)), (std::map<std::pair<int, int>, int>{}));
  EXPECT_FALSE(sent(0x90).empty());
}

}  // namespace
}  // namespace sonavine
