#pragma once
// What the loop editor and the dialogs it opens work with: the dialog host,
// the model (working copy 0 is the loop under edit), the MIDI output the
// user chose, the engine for listening to the loop, and the clock a play
// runs on. All held by reference and owned by the application (or a test);
// the clock is made for each play.

#include <functional>
#include <memory>

namespace sonavine {

struct DialogHost;
class CompositionModel;
class MidiOutput;
class PlaybackEngine;
class PlayClock;

struct LoopEditing {
  DialogHost& host;
  CompositionModel& model;
  MidiOutput& output;
  PlaybackEngine& engine;
  // The live clock in the program; tests hand in a virtual one.
  std::function<std::unique_ptr<PlayClock>()> makeClock;
};

}  // namespace sonavine
