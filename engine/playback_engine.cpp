#include "engine/playback_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "engine/play_clock.h"
#include "engine/random_generator.h"
#include "engine/recorder.h"
#include "engine/time_line.h"
#include "engine/shell.h"

namespace sonavine {

namespace {

// Unit times in hundredths become milliseconds held in 16 bits; longer
// times than 327.67 s are held at that.
int32_t millis(int16_t hundredthsOfSecond) { return std::clamp<int32_t>(10 * hundredthsOfSecond, 0, 32767); }

// The last valid position of a loop, kept inside the value table even for a
// damaged record.
int lastPosition(const LoopRecord& loop) { return std::clamp<int>(loop.units, 0, kMaxValues - 1); }

bool isNotes(const LoopRecord& loop) { return loop.valueKind == kNotes; }

// The value at a track's position, inside the table even for a damaged record.
int32_t unitValue(const LoopRecord& loop, const TrackPlayState& ps) {
  return loop.values[std::clamp<int>(ps.position, 0, kMaxValues - 1)];
}

// A unit's new value, whatever the loop: its random space, a Control's
// message, or a note the filter moves or silences.
void playValue(const LoopRecord& loop, const NotesFilter& filter, TrackPlayState& ps, int32_t v, MidiOutput& output,
               RandomGenerator& random, MidiMoment at) {
  ps.lastValue = static_cast<int16_t>(v);
  if (loop.randomSpace != 0) {
    const int32_t r = random.below(11);
    if (r < 5)
      v += random.below(loop.randomSpace + 1);
    else
      v -= random.below(loop.randomSpace + 1);
    // A Control value is held on 0..32767; 0..127 would only ever send data 0.
    v = std::clamp(v, 0, isNotes(loop) ? kHighestNote : kHighestControlValue);
  }
  if (!isNotes(loop)) {
    output.controlChange(at, loop.controller, loop.channel, v);
    ps.lastValue = static_cast<int16_t>(v);
    return;
  }
  v = std::clamp(v, 0, kHighestNote);  // only a damaged record gets here out of range
  int note = v;
  if (!filter.allowed[v]) {
    note = -1;
    if (ps.soundingNote < v) {
      for (int n = v - 1; n >= std::max<int>(loop.lowValue, 0); --n)
        if (filter.allowed[n]) {
          note = n;
          break;
        }
    } else {
      for (int n = v + 1; n <= std::min<int>(loop.highValue, kHighestNote); ++n)
        if (filter.allowed[n]) {
          note = n;
          break;
        }
    }
  }
  // The search above reads the note still sounding; its off goes first.
  if (ps.soundingNote != -1 && note != -1)
    output.noteChange(at, loop.channel, ps.soundingNote, note, ps.velocity);
  else if (ps.soundingNote != -1)
    output.noteOff(at, loop.channel, ps.soundingNote);
  else if (note != -1)
    output.noteOn(at, loop.channel, note, ps.velocity);
  ps.soundingNote = static_cast<int16_t>(note);
}

}  // namespace

PlaybackEngine::PlaybackEngine(CompositionModel& model, Shell& shell, MidiOutput& output, Recorder& recorder,
                               RandomGenerator& random)
    : model_(model), shell_(shell), output_(output), recorder_(recorder), random_(random) {}

// --- the tick

// The one place the tick counters move: n ticks at once, of which only the
// last may raise a flag (the callers make sure of it). The fast-forward
// counts only the tracks and the tenth.
void PlaybackEngine::advance(int64_t n, bool playClocks) {
  // Without branches: which tracks come due follows no pattern a branch
  // predictor keeps, and this runs on every pass.
  for (TrackPlayState& ps : model_.playStates) {
    const auto old = static_cast<uint16_t>(ps.msCounter + n - 1);
    const bool active = ps.active != 0;
    const bool due = active && old >= ps.unitDuration;
    const auto counted = static_cast<uint16_t>(due ? 0 : old + 1);
    ps.msCounter = active ? counted : ps.msCounter;
    ps.unitDue = static_cast<int16_t>(due ? 1 : ps.unitDue);
  }
  tenthTicks = static_cast<int16_t>(tenthTicks + n);
  if (tenthTicks == 100) {
    tenthTicks = 0;
    tenthDue = 1;
  }
  if (!playClocks) return;
  // The hundredths advance before the tenth in the tick's order; neither
  // reads the other, so counting the tenth first changes nothing.
  const int64_t h = hundredthTicks + n;
  hundredths += static_cast<int32_t>(h / 10);
  hundredthTicks = static_cast<int16_t>(h % 10);
  if (model_.playingComposition && model_.sendClock) {
    clockTicks = static_cast<uint16_t>(clockTicks + n);
    if (clockTicks == clockIntervalMs) {
      clockDue = 1;
      clockTicks = 0;
    }
  }
}

void PlaybackEngine::simulateTick() { advance(1, false); }

void PlaybackEngine::timerTick() { advance(1, true); }

void PlaybackEngine::startTimer() {
  hundredthTicks = 0;
  tenthDue = 0;
  tenthTicks = 0;
  if (model_.sendClock) {
    clockIntervalMs = static_cast<uint16_t>(2500 / std::max<uint16_t>(model_.tempo, 1));
    clockTicks = 0;
  }
}

int64_t PlaybackEngine::ticksUntilSomethingDue() const {
  if (tenthDue) return 1;
  int64_t k = 100 - tenthTicks;
  for (const TrackPlayState& ps : model_.playStates) {
    if (!ps.active) continue;
    if (ps.unitDue || ps.msCounter >= ps.unitDuration) return 1;
    k = std::min<int64_t>(k, ps.unitDuration - ps.msCounter + 1);
  }
  if (model_.playingComposition && model_.sendClock) {
    if (clockDue || clockTicks >= clockIntervalMs) return 1;
    k = std::min<int64_t>(k, clockIntervalMs - clockTicks);
  }
  return std::max<int64_t>(k, 1);
}

void PlaybackEngine::skipTicks(int64_t n) {
  if (n <= 0) return;
  advance(n, true);
  // The skipped passes found nothing due; all they did was refresh the
  // recording deltas, and only a tenth's events are recorded before the
  // next pass refreshes them itself.
  if (recorder_.recording && tenthTicks == 99) recorder_.updateDeltas(hundredths);
}

void PlaybackEngine::skipThenTick(int64_t n) {
  if (n > 0 && recorder_.recording && tenthTicks + n == 99) {
    skipTicks(n);
    timerTick();
    return;
  }
  // Both in one sweep over the tracks: this is the offline render's hot path.
  advance(n + 1, true);
}

// --- tracks

void PlaybackEngine::activateTrack(int t, MidiMoment at) {
  const LoopRecord& loop = model_.workingLoops[t];
  TrackPlayState& ps = model_.playStates[t];
  ps.position = 0;
  if (isNotes(loop)) output_.programChange(at, loop.channel, loop.program);
  const auto start = static_cast<uint16_t>(millis(loop.unitTimeStart));
  ps.unitDuration = start;
  ps.sweptDuration = static_cast<int16_t>(start);
  ps.msCounter = start;
  ps.sweepStep = loop.unitTimeStart > loop.unitTimeEnd ? -1 : 1;
  ps.direction = 1;
  ps.lastValue = -1;
  ps.active = 1;
}

// Inlined into playUnit, whose common unit does little else.
[[gnu::always_inline]] inline void PlaybackEngine::stepPosition(int t, bool graph) {
  const LoopRecord& loop = model_.workingLoops[t];
  TrackPlayState& ps = model_.playStates[t];
  // Read before the stores below, which the compiler takes as possibly
  // writing the loop.
  const int last = lastPosition(loop);
  const bool symmetrical = loop.symmetrical != 0;
  const int16_t randomTime = loop.randomTime;
  int position = static_cast<int16_t>(ps.position + ps.direction);
  if (graph) graphX_ += columnStep_;
  if (position > last) {
    if (symmetrical) {
      position = last - 1;
      ps.direction = -1;
    } else {
      position = 0;
      if (graph) graphX_ = -columnStep_;
    }
  }
  if (position < 0) {
    position = 1;
    ps.direction = 1;
    if (graph) graphX_ = 0;
  }
  ps.position = static_cast<int16_t>(position);
  if (randomTime != 0) {
    if (random_.below(10) < 4)
      ps.unitDuration = static_cast<uint16_t>(ps.sweptDuration + random_.below(millis(randomTime)));
  }
}

void PlaybackEngine::drawGraphLine(PlaybackView& view, bool shown) {
  if (graphX_ >= 0) view.setGraphCursor(static_cast<int>(std::trunc(graphX_)), shown);
}

void PlaybackEngine::playUnit(int t, PlaybackView& view, MidiMoment at) {
  const LoopRecord& loop = model_.workingLoops[t];
  TrackPlayState& ps = model_.playStates[t];
  ps.unitDue = 0;
  const int32_t v = unitValue(loop, ps);
  const int sounding = ps.soundingNote;

  // The common unit: a new note in range that the filter lets through
  // replaces a sounding one, with no graph's line to draw. The step goes
  // first so that the note change ends the unit, its rare paths as tail
  // calls; neither reads what the other writes, and only the step draws.
  if (v != ps.lastValue && !graphMode_ && loop.randomSpace == 0 && isNotes(loop) &&
      static_cast<unsigned>(v) <= kHighestNote && sounding != -1 && model_.workingFilters[t].allowed[v]) {
    const int channel = loop.channel;
    const int velocity = ps.velocity;
    ps.lastValue = static_cast<int16_t>(v);
    ps.soundingNote = static_cast<int16_t>(v);
    stepPosition(t, false);
    return output_.noteChange(at, channel, sounding, v, velocity);
  }
  playUnitInFull(t, view, at);
}

void PlaybackEngine::playUnitInFull(int t, PlaybackView& view, MidiMoment at) {
  const LoopRecord& loop = model_.workingLoops[t];
  TrackPlayState& ps = model_.playStates[t];
  const int32_t v = unitValue(loop, ps);
  const bool graph = graphMode_ && t == 0;
  if (v != ps.lastValue) playValue(loop, model_.workingFilters[t], ps, v, output_, random_, at);
  if (graph) drawGraphLine(view, false);
  stepPosition(t, graph);
  if (graph) drawGraphLine(view, true);
}

void PlaybackEngine::sweepDurations() {
  for (int t = 0; t < kTracks; ++t) {
    TrackPlayState& ps = model_.playStates[t];
    const LoopRecord& loop = model_.workingLoops[t];
    if (!ps.active || loop.unitTimeStart == loop.unitTimeEnd) continue;
    ps.sweptDuration = static_cast<int16_t>(ps.sweptDuration + ps.sweepStep);
    const int32_t s = millis(loop.unitTimeStart);
    const int32_t e = millis(loop.unitTimeEnd);
    if (e > s) {
      if (ps.sweptDuration > e) ps.sweepStep = -1;
      if (ps.sweptDuration < s) ps.sweepStep = 1;
    } else if (e < s) {
      if (ps.sweptDuration > s) ps.sweepStep = -1;
      if (ps.sweptDuration < e) ps.sweepStep = 1;
    }
    ps.unitDuration = static_cast<uint16_t>(ps.sweptDuration);
  }
}

// --- events

void PlaybackEngine::processDueEvents(MidiMoment at) {
  for (int t = 0; t < kTracks; ++t) {
    TrackPlayState& ps = model_.playStates[t];
    if (ps.nextEventIndex == -1 || ps.nextEventTime > model_.playPosition) continue;
    if (ps.soundingNote != -1) {
      output_.noteOff(at, model_.workingLoops[t].channel, ps.soundingNote);
      ps.soundingNote = -1;
    }
    if (model_.readEvent(t, ps.nextEventIndex)) {
      const int16_t code = model_.currentEvent.code;
      if (code >= 0 && code < kSilenceCode) {
        if (model_.loadLoop(code, t)) activateTrack(t, at);
      } else if (code == kSilenceCode) {
        ps.active = 0;
      } else if (code >= kFirstSyncCode && code <= kLastSyncCode) {
        const int n = code - kFirstSyncCode;
        TrackPlayState& other = model_.playStates[n];
        LoopRecord& mine = model_.workingLoops[t];
        LoopRecord& theirs = model_.workingLoops[n];
        ps.unitDuration = other.unitDuration;
        ps.sweptDuration = static_cast<int16_t>(other.unitDuration);
        ps.msCounter = 0;
        other.msCounter = 0;
        mine.randomTime = 0;
        theirs.randomTime = 0;
        mine.unitTimeStart = theirs.unitTimeStart;
        mine.unitTimeEnd = theirs.unitTimeEnd;
        ps.sweepStep = other.sweepStep;
        ps.unitDue = 1;
        other.unitDue = 1;
      }
    }
    ++ps.nextEventIndex;
    if (ps.nextEventIndex > model_.tracks[t].lastEventIndex) {
      ps.nextEventIndex = -1;
    } else if (model_.readEvent(t, ps.nextEventIndex)) {
      ps.nextEventTime = model_.currentEvent.time;
    }
  }
}

void PlaybackEngine::prepareTracks(PlaybackView& view) {
  for (int t = 0; t < kTracks; ++t) {
    TrackPlayState& ps = model_.playStates[t];
    ps.active = 0;
    const int last = model_.tracks[t].lastEventIndex;
    if (last < 0) {
      ps.nextEventIndex = -1;
      view.setTrackLight(t, false);
      continue;
    }
    int next = -1;
    for (int i = 0; i <= last; ++i) {
      if (model_.readEvent(t, i) && model_.currentEvent.time >= model_.playPosition) {
        next = i;
        break;
      }
    }
    int preceding = last;
    if (next != -1) {
      ps.nextEventIndex = static_cast<int16_t>(next);
      ps.nextEventTime = model_.currentEvent.time;
      preceding = next - 1;
    } else {
      ps.nextEventIndex = -1;
    }
    if (preceding >= 0 && model_.readEvent(t, preceding)) {
      const int16_t code = model_.currentEvent.code;
      if (code >= 0 && code < kSilenceCode && model_.loadLoop(code, t)) activateTrack(t, kNow);
    }
    view.setTrackLight(t, true);
  }
}

void PlaybackEngine::fastForward(PlaybackView& view) {
  WaitCursor busy(shell_);
  model_.timePrompt.promptTime = model_.playPosition;
  model_.playPosition = EventTime{};
  prepareTracks(view);
  tenthTicks = 0;
  bool reached = false;
  while (!reached) {
    simulateTick();
    if (tenthDue) {
      tenthDue = 0;
      advanceOneTenth(model_.playPosition);
      reached = model_.playPosition >= model_.timePrompt.promptTime;
      processDueEvents(kNow);
      sweepDurations();
    }
    for (int t = 0; t < kTracks; ++t) {
      TrackPlayState& ps = model_.playStates[t];
      if (ps.active && ps.unitDue) {
        ps.unitDue = 0;
        stepPosition(t, false);
      }
    }
  }
}

// --- the play loop

void PlaybackEngine::beginPlayback(PlaybackView& view, bool showGraphCursor, double columnStep) {
  graphMode_ = showGraphCursor && !model_.playingComposition;
  columnStep_ = columnStep;
  graphX_ = -1;
  cursorPixel_ = model_.compositionWindow.cursorX;
  pixelsPerTenth_ = model_.totalTenths > 0 ? kTimeLinePixels / static_cast<double>(model_.totalTenths) : 0;
  if (!model_.playingComposition) {
    activateTrack(0, kNow);
    if (graphMode_) {
      graphX_ = (model_.playStates[0].position - 1) * columnStep_;
      drawGraphLine(view, true);
    }
  } else if (model_.playPosition != EventTime{}) {
    fastForward(view);
  } else {
    prepareTracks(view);
  }
  startTimer();
  if (model_.sendStart) output_.startMessage(kNow);
  view.resetPlayTimeDisplay();
}

bool PlaybackEngine::handleInput(PlaybackView& view, PlaybackInput input, int x, int y, MidiMoment at) {
  switch (input) {
    case PlaybackInput::None:
      return true;
    case PlaybackInput::Stop:
      return false;
    case PlaybackInput::PianoPress:
      if (!graphMode_) return false;  // an ordinary left press
      view.pianoPress(x, y);
      return true;
    case PlaybackInput::PianoRelease:
      if (graphMode_ && model_.piano.pianoNote != -1) {
        output_.noteOff(at, model_.workingLoops[0].channel, model_.piano.pianoNote);
        model_.piano.pianoNote = -1;
      }
      return true;
  }
  return true;
}

bool PlaybackEngine::pass(PlaybackView& view, MidiMoment at) {
  bool goOn = true;
  const bool composition = model_.playingComposition != 0;
  if (composition && clockDue && model_.sendClock) {
    clockDue = 0;
    output_.clockMessage(at);
  }
  if (tenthDue) {
    tenthDue = 0;
    if (composition) {
      advanceOneTenth(model_.playPosition);
      cursorPixel_ += pixelsPerTenth_;
      if (model_.playPosition >= model_.totalTime) goOn = false;
      const int pixel = static_cast<int>(std::trunc(cursorPixel_));
      if (pixel != model_.compositionWindow.cursorX) {
        // The view erases the line where cursorX still is; then the time
        // follows the pixel (and may fall back a tenth) for views that draw nothing.
        view.drawTimeLine(pixel);
        moveTimeLine(model_, pixel);
      }
      processDueEvents(at);
    }
    sweepDurations();
  }
  if (recorder_.recording) recorder_.updateDeltas(hundredths);
  for (int t = 0; t < kTracks; ++t) {
    const TrackPlayState& ps = model_.playStates[t];
    if (ps.active && ps.unitDue) playUnit(t, view, at);
  }
  return goOn;
}

void PlaybackEngine::endPlayback(PlaybackView& view, MidiMoment at) {
  if (graphMode_) drawGraphLine(view, false);
  if (model_.sendStop) output_.stopMessage(at);
  closeSoundingNotes(at);
  for (TrackPlayState& ps : model_.playStates) ps.active = 0;
  output_.sendControllerDefaults(at, Recorded::No);
  graphMode_ = false;
}

void PlaybackEngine::closeSoundingNotes(MidiMoment at) {
  for (int t = 0; t < kTracks; ++t) {
    TrackPlayState& ps = model_.playStates[t];
    if (ps.soundingNote != -1) output_.noteOff(at, model_.workingLoops[t].channel, ps.soundingNote);
    ps.soundingNote = -1;
    ps.unitDue = 0;
  }
}

bool PlaybackEngine::relocate(PlaybackView& view, int32_t tenths, MidiMoment at) {
  closeSoundingNotes(at);
  if (tenths < 0 || tenths >= model_.totalTenths) return false;
  placeTimeLineAt(model_, tenths);
  view.drawTimeLine(model_.compositionWindow.cursorX);
  placeTimeLineAt(model_, tenths);  // a window's line sets the pixel's time
  cursorPixel_ = model_.compositionWindow.cursorX;
  if (model_.playPosition != EventTime{})
    fastForward(view);
  else
    prepareTracks(view);
  startTimer();
  clockDue = 0;
  return true;
}

void PlaybackEngine::runPlayback(PlaybackView& view, PlayClock& clock, bool showGraphCursor, double columnStep) {
  beginPlayback(view, showGraphCursor, columnStep);
  clock.start();
  const int64_t poll = clock.pollTicks();
  int64_t done = 0;
  int64_t lastPoll = 0;
  int64_t k = ticksUntilSomethingDue();  // ticks from `done` to the next that can raise a flag
  MidiMoment at = kNow;                  // the moment of the tick `done`, once one has passed
  bool playing = true;
  while (playing) {
    int64_t target = done + k;
    if (poll > 0) target = std::min(target, lastPoll + poll);
    const int64_t now = clock.waitFor(target);
    // One tick then one pass per elapsed millisecond; ticks at which nothing
    // can become due are counted in one go, their passes would do nothing.
    while (playing && done < now) {
      if (done + k > now) {
        skipTicks(now - done);
        k -= now - done;
        done = now;
        break;
      }
      skipThenTick(k - 1);
      done += k;
      at = clock.momentOf(done);
      playing = pass(view, at);
      k = ticksUntilSomethingDue();
    }
    // Input is looked at on every wake; a wake of its own comes only when
    // nothing else woke the loop for `poll` ticks.
    if (playing && poll > 0) {
      lastPoll = done;
      at = clock.momentOf(done);
      int x = 0;
      int y = 0;
      const PlaybackInput input = view.pollInput(x, y);
      playing = handleInput(view, input, x, y, at);
      const TransportCue cue = playing ? clock.cue() : TransportCue{};
      if (cue.kind == TransportCue::Kind::Stop) playing = false;
      const bool jump = cue.kind == TransportCue::Kind::Relocate;
      // The tear-down's note offs, and a jump's, go with the deltas of this moment.
      if ((!playing || jump) && recorder_.recording) recorder_.updateDeltas(hundredths);
      if (jump && (playing = relocate(view, cue.tenths, at))) {
        clock.start();
        done = 0;
        lastPoll = 0;
      }
      k = ticksUntilSomethingDue();
    }
    // A lost output ends the performance as a stop does.
    if (playing && output_.outputLost()) {
      playing = false;
      if (recorder_.recording) recorder_.updateDeltas(hundredths);
    }
  }
  endPlayback(view, at);
  output_.reportLostOutput();
}

}  // namespace sonavine
