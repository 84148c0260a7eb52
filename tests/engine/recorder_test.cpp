#include "engine/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/composition_model.h"
#include "tests/support/mido_reader.h"
#include "tests/support/playback_rig.h"
#include "tests/support/recording_shell.h"
#include "tests/support/smf_checker.h"

namespace sonavine {
namespace {

using testing::SmfEvent;

class RecorderTest : public ::testing::Test {
 protected:
  testing::RecordingShell shell;
  CompositionModel model{shell};
  Recorder recorder{model, shell};
  int32_t hundredths = 77;

  // A note on as the output layer records it, in the pass at `now`.
  void noteOnAt(int32_t now, int channel, uint8_t note) {
    recorder.updateDeltas(now);
    const uint8_t data[2] = {note, 127};
    recorder.recordEvent(recorder.deltaTicks(channel), 0x90, channel, data, 2);
    recorder.markRecorded(channel);
  }

  std::vector<uint8_t> used(int channel) {
    EXPECT_EQ(recorder.recordBuffers[channel].size(), recorder.recordLengths[channel]);
    return recorder.recordBuffers[channel].bytes();
  }

  testing::SmfFile writeAndCheck(const std::string& path) {
    EXPECT_TRUE(recorder.writeMidiFile(path));
    std::string error;
    auto smf = testing::checkSmf(testing::readFileBytes(path), error);
    EXPECT_TRUE(smf) << error;
    return smf.value_or(testing::SmfFile{});
  }
};

TEST_F(RecorderTest, BeginClearsTheClockAndSwitchesRecordingOn) {
  recorder.lastRecordTime[4] = 9;
  recorder.beginRecording(hundredths);
  EXPECT_EQ(hundredths, 0);
  EXPECT_EQ(recorder.recording, 1);
  EXPECT_EQ(recorder.lastRecordTime[4], 0);
  for (int j = 0; j < 16; ++j) EXPECT_TRUE(recorder.bufferExists[j]);
  recorder.releaseRecording();
  EXPECT_EQ(recorder.recording, 0);
  EXPECT_FALSE(recorder.bufferExists[0]);
}

TEST_F(RecorderTest, DeltaTicksFollowTempoAndTimeBase) {
  struct Case {
    uint16_t tempo;
    int16_t timeBase;
    int32_t delta;
    uint32_t ticks;
  };
  const Case cases[] = {
      {240, 240, 50, 480},               // two quarter notes
      {240, 0, 50, 500},                 // milliseconds
      {120, 96, 0, 0},
      {350, 768, 360000, 16128000},      // an hour's gap: the 32-bit product would wrap
      {1, 48, 7, 0},                     // truncates
  };
  recorder.beginRecording(hundredths);
  for (const Case& c : cases) {
    model.tempo = c.tempo;
    model.timeBase = c.timeBase;
    recorder.recordDelta[2] = c.delta;
    EXPECT_EQ(recorder.deltaTicks(2), c.ticks) << c.tempo << "/" << c.timeBase << "/" << c.delta;
  }
}

// The in-place writes remember the last delta's ticks: a tempo or time base
// changed mid-recording must change the ticks of the same delta.
TEST_F(RecorderTest, InPlaceDeltasFollowATempoOrTimeBaseChangedMidRecording) {
  struct Step {
    uint16_t tempo;
    int16_t timeBase;
    uint8_t ticks;  // of 5 hundredths
  };
  const Step steps[] = {
      {120, 96, 9}, {120, 96, 9}, {240, 96, 19}, {240, 48, 9}, {240, 0, 50}, {120, 96, 9},
  };
  recorder.beginRecording(hundredths);
  const uint8_t first[2] = {60, 100};
  recorder.recordChannelMessage(0x90, 3, first, 2);  // grows the buffer: the rest fits in place
  std::vector<uint8_t> expected = {0x00, 0x93, 60, 100};
  int32_t now = 0;
  for (const Step& s : steps) {
    model.tempo = s.tempo;
    model.timeBase = s.timeBase;
    recorder.updateDeltas(now += 5);
    recorder.recordNoteChange(3, 60, 60, 100);
    expected.insert(expected.end(), {s.ticks, 0x83, 60, 0, 0x00, 0x93, 60, 100});
  }
  EXPECT_EQ(used(3), expected);
}

TEST_F(RecorderTest, VariableLengthQuantities) {
  struct Case {
    uint32_t value;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {0, {0x00}},           {127, {0x7F}},
      {128, {0x81, 0x00}},   {200, {0x81, 0x48}},
      {16383, {0xFF, 0x7F}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    recorder.beginRecording(hundredths);
    recorder.recordVarLen(c.value, 5);
    EXPECT_EQ(used(5), c.bytes) << c.value;
  }
}

TEST_F(RecorderTest, SecondMessageOfAPassGetsDeltaZero) {
  recorder.beginRecording(hundredths);
  noteOnAt(50, 0, 60);
  noteOnAt(50, 0, 64);   // same pass
  noteOnAt(50, 1, 67);   // another channel keeps its own delta
  noteOnAt(60, 0, 62);
  EXPECT_EQ(used(0), (std::vector<uint8_t>{0x83, 0x60, 0x90, 60, 127,  // 480
                                           0x00, 0x90, 64, 127,        //
                                           0x60, 0x90, 62, 127}));     // 96
  EXPECT_EQ(used(1), (std::vector<uint8_t>{0x83, 0x60, 0x91, 67, 127}));
}

TEST_F(RecorderTest, FileLayoutAtTempo240AndTimeBase240) {
  model.insertEvent(3, kSilenceCode, tenthsToTime(5));  // tracks 0..3 give channel chunks 0..3
  recorder.beginRecording(hundredths);
  noteOnAt(50, 0, 60);
  const uint8_t program[1] = {9};
  recorder.recordEvent(recorder.deltaTicks(2), 0xC0, 2, program, 1);
  recorder.markRecorded(2);
  noteOnAt(80, 5, 70);  // above the last track: the file reaches channel 5

  auto smf = writeAndCheck("out.mid");
  EXPECT_EQ(recorder.recording, 0);
  EXPECT_EQ(smf.format, 1);
  ASSERT_EQ(smf.trackCount, 7);
  EXPECT_EQ(smf.division[0], 0x00);
  EXPECT_EQ(smf.division[1], 0xF0);
  const auto& tempo = smf.tracks[0].events;
  ASSERT_EQ(tempo.size(), 3u);
  EXPECT_EQ(tempo[0], (SmfEvent{0, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}}));
  EXPECT_EQ(tempo[1].bytes[1], 0x01);
  EXPECT_EQ(std::string(tempo[1].bytes.begin() + 3, tempo[1].bytes.end()), kMidiFileContact);
  EXPECT_EQ(tempo[2], (SmfEvent{0, {0xFF, 0x2F, 0x00}}));

  const auto& ch0 = smf.tracks[1].events;
  ASSERT_EQ(ch0.size(), 3u);
  EXPECT_EQ(std::string(ch0[0].bytes.begin() + 3, ch0[0].bytes.end()), "Sonavine.00");
  EXPECT_EQ(ch0[1], (SmfEvent{480, {0x90, 60, 127}}));
  EXPECT_EQ(smf.tracks[3].events[1], (SmfEvent{480, {0xC2, 9}}));
  EXPECT_EQ(smf.tracks[4].length, 19u);
  EXPECT_EQ(smf.tracks[5].length, 19u);
  EXPECT_EQ(smf.tracks[6].events[1], (SmfEvent{768, {0x95, 70, 127}}));

  const auto lines = testing::readWithMido("out.mid");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "type 1 tracks 7");
  auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
  EXPECT_TRUE(has("0 MetaMessage('set_tempo', tempo=250000, time=0)")) << lines.size();
  EXPECT_TRUE(has("1 note_on channel=0 note=60 velocity=127 time=480"));
  EXPECT_TRUE(has("3 program_change channel=2 program=9 time=480"));
  EXPECT_TRUE(has("4 MetaMessage('text', text='Sonavine.03', time=0)"));
}

// A recording whose channels all lie below the last track with events: the
// file, whole, as this program has always written it.
TEST_F(RecorderTest, ChannelsBelowTheLastTrackWriteTheSameFileAsEver) {
  model.tempo = 240;
  model.timeBase = 240;
  model.insertEvent(2, kSilenceCode, tenthsToTime(5));
  recorder.beginRecording(hundredths);
  noteOnAt(50, 0, 60);
  const uint8_t program[1] = {9};
  recorder.recordEvent(recorder.deltaTicks(2), 0xC0, 2, program, 1);
  recorder.markRecorded(2);
  ASSERT_TRUE(recorder.writeMidiFile("below.mid"));

  std::vector<uint8_t> expected = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, 0x00, 0xF0,  // format 1, 4 chunks, 240 a quarter
      'M', 'T', 'r', 'k', 0, 0, 0, 0x47,                       //
      0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,                // 250000 us a quarter
      0x00, 0xFF, 0x01, 0x38};
  const std::string contact = "Sonavine for Linux - contact: sonavine@users.example.org";
  expected.insert(expected.end(), contact.begin(), contact.end());
  const std::vector<uint8_t> rest = {
      0x00, 0xFF, 0x2F, 0x00,                                                                         //
      'M', 'T', 'r', 'k', 0, 0, 0, 0x18,                                                              //
      0x00, 0xFF, 0x01, 0x0B, 'S', 'o', 'n', 'a', 'v', 'i', 'n', 'e', '.', '0', '0',                  //
      0x83, 0x60, 0x90, 60, 127,                                                                      // 480 ticks
      0x00, 0xFF, 0x2F, 0x00,                                                                         //
      'M', 'T', 'r', 'k', 0, 0, 0, 0x13,                                                              //
      0x00, 0xFF, 0x01, 0x0B, 'S', 'o', 'n', 'a', 'v', 'i', 'n', 'e', '.', '0', '1',                  //
      0x00, 0xFF, 0x2F, 0x00,                                                                         //
      'M', 'T', 'r', 'k', 0, 0, 0, 0x17,                                                              //
      0x00, 0xFF, 0x01, 0x0B, 'S', 'o', 'n', 'a', 'v', 'i', 'n', 'e', '.', '0', '2',                  //
      0x83, 0x60, 0xC2, 9,                                                                            //
      0x00, 0xFF, 0x2F, 0x00,                                                                         //
      0x00};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(testing::readFileBytes("below.mid"), expected);
}

// Loops on the drum channel (index 9) placed on the first tracks: the file
// reaches that channel, and every note played is in it.
TEST(RecorderPlayTest, DrumLoopsOnLowTracksAreRecorded) {
  testing::PlaybackRig rig;
  rig.storeLoop(0, {.channel = 9, .values = {36, 38, 42, 46}, .unitTime = 7});
  rig.storeLoop(1, {.channel = 0, .values = {60, 64, 67}, .unitTime = 11});
  for (int track : {0, 1, 2}) rig.event(track, track == 1 ? 1 : 0, 3 * track);
  rig.playComposition(40, true);
  ASSERT_TRUE(rig.recorder.writeMidiFile("drums.mid"));

  std::string error;
  const auto smf = testing::checkSmf(testing::readFileBytes("drums.mid"), error);
  ASSERT_TRUE(smf) << error;
  ASSERT_EQ(smf->trackCount, 11);  // the tempo track and channels 0..9
  EXPECT_TRUE(testing::notesLeftOn(*smf).empty());
  std::vector<int> played, recorded;
  for (const auto& [ms, bytes] : rig.sent(0x90))
    if (bytes[0] == 0x99 && bytes[2] > 0) played.push_back(bytes[1]);
  for (const SmfEvent& e : smf->tracks[10].events)
    if (e.bytes[0] == 0x99 && e.bytes[2] > 0) recorded.push_back(e.bytes[1]);
  EXPECT_GT(played.size(), 20u);
  EXPECT_EQ(recorded, played);
  for (int k = 2; k <= 9; ++k) EXPECT_EQ(smf->tracks[k].length, 19u) << "channel " << k - 1 << " recorded nothing";

  const auto lines = testing::readWithMido("drums.mid");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "type 1 tracks 11");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "10 MetaMessage('text', text='Sonavine.09', time=0)"), lines.end());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("10 note_on channel=9 note="); }),
            std::ptrdiff_t(played.size()));
}

TEST_F(RecorderTest, TimeBaseZeroWritesSmpteDivisionAndMilliseconds) {
  model.timeBase = 0;
  model.insertEvent(7, kSilenceCode, tenthsToTime(0));
  recorder.beginRecording(hundredths);
  noteOnAt(50, 0, 60);
  auto smf = writeAndCheck("ms.mid");
  ASSERT_EQ(smf.trackCount, 9);
  EXPECT_EQ(smf.division[0], 0xE7);
  EXPECT_EQ(smf.division[1], 0x28);
  EXPECT_EQ(smf.tracks[1].events[1], (SmfEvent{500, {0x90, 60, 127}}));
  // An empty channel: its name and the end of track, 19 bytes.
  EXPECT_EQ(smf.tracks[8].length, 19u);
  EXPECT_EQ(smf.tracks[8].events[0].bytes,
            (std::vector<uint8_t>{0xFF, 0x01, 0x0B, 'S', 'o', 'n', 'a', 'v', 'i', 'n', 'e', '.', '0', '7'}));
}

TEST_F(RecorderTest, EmptyCompositionGetsOneChannelChunk) {
  auto smf = writeAndCheck("empty.mid");  // never recorded: chunks still complete
  EXPECT_EQ(smf.trackCount, 2);
  EXPECT_EQ(smf.tracks[1].length, 19u);
}

TEST_F(RecorderTest, SlowTemposHoldAtMostThreeBytes) {
  for (uint16_t t : {1, 3, 4}) {
    model.tempo = t;
    auto smf = writeAndCheck("slow.mid");
    const auto& e = smf.tracks[0].events[0].bytes;
    const uint32_t micros = (e[3] << 16) | (e[4] << 8) | e[5];
    EXPECT_EQ(micros, t < 4 ? 0xFFFFFFu : 15000000u) << t;
  }
}

TEST_F(RecorderTest, GrowthFailureStopsRecordingButKeepsWhatCame) {
  recorder.beginRecording(hundredths);
  noteOnAt(10, 0, 60);
  // Fill channel 0 up to the edge of its first 1024 bytes.
  while (recorder.recordLengths[0] < 1020) noteOnAt(10, 0, 61);
  const uint32_t before = recorder.recordLengths[0];
  recorder.allocationFails = [] { return true; };
  noteOnAt(20, 0, 62);  // needs to grow halfway through the event
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "Memory error while recording MIDI file");
  EXPECT_EQ(shell.messages[0].caption, "!!!---!!!");
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(recorder.recording, 0);
  EXPECT_EQ(recorder.recordLengths[0], before);  // the cut event was taken out

  auto smf = writeAndCheck("partial.mid");
  EXPECT_EQ(smf.tracks[1].length, 19u + before);
}

TEST_F(RecorderTest, UncreatableFileBeepsAndExistingFileSurvivesFailure) {
  EXPECT_FALSE(recorder.writeMidiFile("no/such/dir/x.mid"));
  EXPECT_EQ(shell.beeps, 1);
  EXPECT_TRUE(shell.messages.empty());

  writeAndCheck("keep.mid");
  const auto first = testing::readFileBytes("keep.mid");
  model.tempo = 120;
  writeAndCheck("keep.mid");  // replaced in one step
  EXPECT_NE(testing::readFileBytes("keep.mid"), first);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A channel silent for longer than a four-byte quantity holds (many hours
// at a fine time base): the delta is carried by empty text events, exactly.
// Whether an event fits the memory granted is the byte-by-byte rule, whichever
// way the event is written: with growth failing, an event of four bytes goes
// in whole when more than four are left and is taken out otherwise, and a note
// change keeps its note off when only that fits.
TEST_F(RecorderTest, AnEventAtTheEdgeOfItsMemoryGoesInWholeOrNotAtAll) {
  for (uint32_t left = 1; left <= 12; ++left) {
    for (const bool change : {false, true}) {
      SCOPED_TRACE(::testing::Message() << left << " left, " << (change ? "note change" : "note on"));
      shell.clear();
      recorder.allocationFails = nullptr;
      recorder.beginRecording(hundredths);
      while (recorder.recordLengths[2] < 1024 - left) recorder.recordByte(2, 0);  // the first grant is 1024
      recorder.allocationFails = [] { return true; };
      const uint32_t start = recorder.recordLengths[2];
      const uint8_t on[2] = {60, 100};
      if (change)
        recorder.recordNoteChange(2, 60, 62, 100);
      else
        recorder.recordChannelMessage(0x90, 2, on, 2);
      const uint32_t size = change ? 8 : 4;
      const uint32_t kept = left > size ? size : change && left > 4 ? 4 : 0;
      EXPECT_EQ(recorder.recordLengths[2], start + kept);
      EXPECT_EQ(recorder.recording, left > size ? 1 : 0);
      EXPECT_EQ(shell.messages.size(), left > size ? 0u : 1u);
    }
  }
}

TEST_F(RecorderTest, DeltasBeyondFourBytesAreCarriedExactly) {
  for (uint32_t delta : {0x0FFFFFFFu, 0x10000000u, 0x1FFFFFFEu, 0x1FFFFFFFu, UINT32_MAX}) {
    SCOPED_TRACE(delta);
    recorder.beginRecording(hundredths);
    const uint8_t data[2] = {60, 100};
    recorder.recordEvent(delta, 0x90, 0, data, 2);
    const testing::SmfFile smf = writeAndCheck("long.mid");
    ASSERT_EQ(smf.tracks.size(), 2u);
    uint64_t total = 0;
    for (const SmfEvent& e : smf.tracks[1].events) {
      total += e.delta;
      if (e.bytes[0] == 0x90) {
        EXPECT_EQ(total, delta);
        EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0x90, 60, 100}));
      } else {
        EXPECT_EQ(e.bytes[0], 0xFF);  // the name, the carriers, the end
      }
    }
  }
}

// Past the size limit the recording stops with the memory message; the
// notes it left on are ended where it stopped, and the file is well formed.
TEST_F(RecorderTest, ARecordingStopsAtItsSizeLimitAndEndsItsNotes) {
  recorder.maxRecordingBytes = 8 * 1024;
  recorder.beginRecording(hundredths);
  int32_t now = 0;
  int sent = 0;
  while (recorder.recording && sent < 100000) {
    recorder.updateDeltas(now += 7);
    for (int channel : {0, 9}) {
      const uint8_t note = static_cast<uint8_t>(30 + sent % 60);
      const uint8_t on[2] = {note, 100};
      const uint8_t off[2] = {note, 0};
      recorder.recordChannelMessage(0x90, channel, on, 2);
      if (sent % 3) recorder.recordChannelMessage(0x80, channel, off, 2);  // every third stays on
    }
    ++sent;
  }
  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Memory error while recording MIDI file"});
  EXPECT_EQ(recorder.recording, 0);
  uint64_t used = 0;
  for (uint32_t length : recorder.recordLengths) used += length;
  EXPECT_LE(used, 8u * 1024 + 4 * 128);

  model.tracks[9].lastEventIndex = 0;  // so the file holds channel 9
  const testing::SmfFile smf = writeAndCheck("limit.mid");
  EXPECT_TRUE(testing::notesLeftOn(smf).empty());
  EXPECT_GT(smf.tracks[1].events.size(), 100u);
}

// The output layer clamps channels; a channel outside 0..15 reaching the
// recorder is a fault of ours, stopped before it indexes the per-channel
// arrays: an assertion where they are on, and nothing recorded anywhere where
// they are off.
TEST_F(RecorderTest, AChannelOutsideTheSixteenIsCaught) {
  recorder.beginRecording(hundredths);
  recorder.updateDeltas(50);
  [[maybe_unused]] const auto deltas = recorder.recordDelta;
  for (int channel : {16, 100, -1}) {
    SCOPED_TRACE(channel);
    const uint8_t data[2] = {60, 100};
#ifdef NDEBUG
    EXPECT_EQ(recorder.deltaTicks(channel), 0u);
    recorder.markRecorded(channel);
    recorder.recordChannelMessage(0x90, channel, data, 2);
    EXPECT_EQ(recorder.recordLengths, (std::array<uint32_t, kMidiChannels>{}));
    EXPECT_EQ(recorder.recordDelta, deltas);
    EXPECT_EQ(recorder.lastRecordTime, (std::array<int32_t, kMidiChannels>{}));
#else
    EXPECT_DEATH(recorder.deltaTicks(channel), "channel");
    EXPECT_DEATH(recorder.markRecorded(channel), "channel");
    EXPECT_DEATH(recorder.recordChannelMessage(0x90, channel, data, 2), "channel");
#endif
  }
  EXPECT_TRUE(shell.messages.empty());
}

}  // namespace
}  // namespace sonavine
