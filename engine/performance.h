#pragma once
// A performance of the loaded composition as a fresh program start plays it:
// the recorder, the output, the random sequence at state 1 and the engine,
// wired to the caller's model and shell. One per play; owns all four.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/midi_device.h"
#include "engine/midi_output.h"
#include "engine/playback_engine.h"
#include "engine/random_generator.h"
#include "engine/recorder.h"

namespace sonavine {

struct Performance {
  Performance(CompositionModel& model, Shell& shell, OutputList& outputs);

  // Places the play cursor on the pixel of the time, as dragging the cursor
  // marker there does; the play starts from that pixel's time.
  void startFrom(int32_t tenths);
  // Plays the whole composition on the given clock, recording when asked.
  void play(PlaybackView& view, PlayClock& clock, bool record);

  CompositionModel& model;
  Recorder recorder;
  MidiOutput output;
  RandomGenerator random;
  PlaybackEngine engine;
};

// An output list with no device: nothing sounds, everything is recorded.
class SilentOutputs : public OutputList {
 public:
  std::vector<OutputDescription> describe() override { return {}; }
  std::unique_ptr<MidiDevice> open(unsigned) override { return nullptr; }
};

}  // namespace sonavine
