/*
 * Lets a test play loops and compositions without real devices, then check what came out. A
 * LoopShape becomes a LoopRecord through makeLoop, storeLoop puts it in a slot of the model, and
 * event places codes on tracks. playComposition then runs the engine in one blocking call, with
 * ScriptedView as its view and the recording list behind its output. Afterwards sent and notesOn
 * read that list back, while the view holds what it was asked to draw.
 */
#pragma once
// Everything a play needs, wired as the application wires it, with a
// recording output list and a scripted view. Helpers build loops and
// compositions in a few lines.

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "engine/play_clock.h"
#include "engine/playback_engine.h"
#include "engine/random_generator.h"
#include "engine/recorder.h"
#include "tests/support/recording_output.h"
#include "tests/support/recording_shell.h"

namespace sonavine::testing {

class ScriptedView : public PlaybackView {
 public:
  explicit ScriptedView(const CompositionModel& model) : model_(model) {}
  void drawTimeLine(int x) override {
    timeLine.push_back(x);
    linesAtDraw.push_back(model_.cursorX);
  }
  void setTrackLight(int track, bool lit) override { lights[track] = lit ? 1 : 0; }
  // Erasing is kept as -1 - x rather than -x so that position 0 stays distinct: drawn there gives
  // 0, erased gives -1.
  void setGraphCursor(int x, bool shown) override { graph.push_back(shown ? x : -1 - x); }
  void resetPlayTimeDisplay() override { ++resets; }
  PlaybackInput pollInput(int& x, int& y) override {
    ++polls;
    return input ? input(x, y) : PlaybackInput::None;
  }
  void pianoPress(int x, int y) override { pianoPresses.push_back({x, y}); }

  std::function<PlaybackInput(int&, int&)> input;
  std::vector<int> timeLine;
  std::vector<int> linesAtDraw;  // cursorX when asked: where the line is to be erased
  // -1 means never set, which tells an untouched light from one switched off (0).
  std::array<int, kTracks> lights{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<int> graph;  // x when drawn, -1 - x when erased
  std::vector<std::pair<int, int>> pianoPresses;
  int resets = 0;
  int polls = 0;

 private:
  const CompositionModel& model_;
};

struct LoopShape {
  int channel = 0;
  std::vector<int16_t> values{60, 62, 64, 65};
  int16_t unitTime = 5;
  int16_t unitTimeEnd = -1;  // -1: same as unitTime
  int16_t symmetrical = 0;
  int16_t valueKind = kNotes;
  int16_t program = 0;
  int16_t controller = 7;
  int16_t randomSpace = 0;
  int16_t randomTime = 0;
  int16_t lowValue = 0;
  int16_t highValue = 127;
};

inline LoopRecord makeLoop(const LoopShape& s) {
  LoopRecord loop;
  std::snprintf(loop.name, sizeof loop.name, "T");
  loop.channel = static_cast<int16_t>(s.channel);
  loop.valueKind = s.valueKind;
  loop.program = s.program;
  loop.controller = s.controller;
  // The index of the last value, not the count: the four default values give 3. The shape must
  // hold at least one value.
  loop.units = static_cast<int16_t>(s.values.size() - 1);
  for (size_t i = 0; i < s.values.size(); ++i) loop.values[i] = s.values[i];
  loop.lowValue = s.lowValue;
  loop.highValue = s.highValue;
  loop.randomSpace = s.randomSpace;
  loop.symmetrical = s.symmetrical;
  loop.unitTimeStart = s.unitTime;
  loop.unitTimeEnd = s.unitTimeEnd < 0 ? s.unitTime : s.unitTimeEnd;
  loop.randomTime = s.randomTime;
  return loop;
}

// Members are built in the order declared and later ones take references to earlier ones, so that
// order must stay.
struct PlaybackRig {
  RecordingShell shell;
  CompositionModel model{shell};
  RecordingOutputList outputs{{RecordingOutputList::synth()}};
  Recorder recorder{model, shell};
  MidiOutput output{model, shell, outputs, &recorder};
  RandomGenerator random;
  PlaybackEngine engine{model, shell, output, recorder, random};
  ScriptedView view{model};

  PlaybackRig() {
    model.initComposition();
    output.findOutputs();
    model.outputChoice = 0;
    output.openRememberedOutput();
    shell.clear();
  }

  void storeLoop(int slot, const LoopShape& shape, const NotesFilter& filter = NotesFilter::allAllowed()) {
    // Working slot 15 serves as scratch space: loop and filter must both be there before
    // model.storeLoop runs. Afterwards the filter is reset, but the loop stays.
    model.workingLoops[15] = makeLoop(shape);
    model.workingFilters[15] = filter;
    model.storeLoop(15, slot);
    model.workingFilters[15] = NotesFilter::allAllowed();
  }
  void event(int track, int16_t code, int32_t tenths) { model.insertEvent(track, code, tenthsToTime(tenths)); }

  // A whole composition on the virtual clock, as the composition window plays it.
  void playComposition(int32_t totalTenths, bool record = false) {
    model.totalTenths = totalTenths;
    model.totalTime = tenthsToTime(totalTenths);
    model.playingComposition = 1;
    if (record) recorder.beginRecording(engine.hundredths);
    OfflineClock clock;
    engine.runPlayback(view, clock);
    model.playingComposition = 0;
  }

  // Messages whose status (high nibble) is `kind`, with their millisecond.
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> sent(int kind = -1) const {
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> out;
    // The mask drops the channel, so status 0x93 matches kind 0x90; a negative kind takes every
    // message. The division cuts to whole milliseconds: a moment of 1,999,999 gives 1.
    for (const RecordedMessage& m : outputs.messages)
      if (kind < 0 || (m.bytes[0] & 0xF0) == kind) out.push_back({m.moment / 1'000'000, m.bytes});
    return out;
  }
  // Note numbers of every note on, in order.
  std::vector<int> notesOn() const {
    std::vector<int> out;
    // Velocity is not looked at, so a note on with velocity 0 is listed too.
    for (const auto& [ms, b] : sent(0x90)) out.push_back(b[1]);
    return out;
  }
};

}  // namespace sonavine::testing
