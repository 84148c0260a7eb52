#pragma once
// The playback engine: the 1 ms tick (counting only) and the play loop that
// turns the tracks' working loops into MIDI. One instance, owned by the
// application; it works on the model, shows the wait cursor through the
// shell, sends through the output, records through the recorder and draws
// from the one random sequence, all held by reference. It holds no clock:
// runPlayback is driven by a PlayClock.

#include <cstdint>

#include "engine/midi_device.h"
#include "engine/playback_view.h"

namespace sonavine {

class CompositionModel;
class MidiOutput;
class PlayClock;
class RandomGenerator;
class Recorder;
class Shell;

class PlaybackEngine {
 public:
  PlaybackEngine(CompositionModel& model, Shell& shell, MidiOutput& output, Recorder& recorder,
                 RandomGenerator& random);

  // --- clock state, written by the tick and cleared by the play loop
  int16_t tenthTicks = 0;
  int16_t tenthDue = 0;
  int16_t hundredthTicks = 0;
  int32_t hundredths = 0;  // the recording clock
  uint16_t clockTicks = 0;
  uint16_t clockIntervalMs = 0;
  int16_t clockDue = 0;

  // Plays until stopped (input, or the end of the composition). The mode comes
  // from playingComposition; with showGraphCursor the single loop moves the
  // graph's line columnStep pixels per unit.
  void runPlayback(PlaybackView& view, PlayClock& clock, bool showGraphCursor = false, double columnStep = 0);

  void timerTick();
  void simulateTick();
  void startTimer();

  // The sends of these parts go at `at`; the set-up's (prepareTracks,
  // fastForward, beginPlayback) leave at once.
  void activateTrack(int track, MidiMoment at);
  void playUnit(int track, PlaybackView& view, MidiMoment at);
  void sweepDurations();
  void processDueEvents(MidiMoment at);
  void prepareTracks(PlaybackView& view);
  void fastForward(PlaybackView& view);

  // --- the play loop in its parts, for the drivers and for tests
  void beginPlayback(PlaybackView& view, bool showGraphCursor, double columnStep);
  // Step a: false when the input ends the play.
  bool handleInput(PlaybackView& view, PlaybackInput input, int x, int y, MidiMoment at);
  // Steps b to e of one pass; false once the composition has reached its end.
  bool pass(PlaybackView& view, MidiMoment at);
  void endPlayback(PlaybackView& view, MidiMoment at);
  // An outside transport jumped: every sounding note closes at `at`, then the
  // composition goes on from the time as a start there plays it. False when
  // the time is at or past the end, where nothing plays.
  bool relocate(PlaybackView& view, int32_t tenths, MidiMoment at);

  // Ticks from now to the first one that can raise a flag (at least 1).
  int64_t ticksUntilSomethingDue() const;
  // Runs n ticks and their passes at once; none of the ticks may raise a flag.
  void skipTicks(int64_t n);
  // skipTicks (n) then timerTick, as one step.
  void skipThenTick(int64_t n);

 private:
  void advance(int64_t ticks, bool playClocks);
  void stepPosition(int track, bool graph);
  // playUnit past its common case: out of line, so that case saves no
  // registers.
  [[gnu::noinline]] void playUnitInFull(int track, PlaybackView& view, MidiMoment at);
  void drawGraphLine(PlaybackView& view, bool shown);
  void closeSoundingNotes(MidiMoment at);

  CompositionModel& model_;
  Shell& shell_;
  MidiOutput& output_;
  Recorder& recorder_;
  RandomGenerator& random_;

  bool graphMode_ = false;
  double graphX_ = -1;
  double columnStep_ = 0;
  double cursorPixel_ = 0;
  double pixelsPerTenth_ = 0;
};

}  // namespace sonavine
