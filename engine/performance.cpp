/*
 * Runs one play from the cursor's place, recorded if asked, then returns the cursor to the start.
 */
#include "engine/performance.h"

#include "engine/composition_model.h"
#include "engine/time_line.h"

namespace sonavine {

Performance::Performance(CompositionModel& model, Shell& shell, OutputList& outputs)
    : model(model),
      recorder(model, shell),
      output(model, shell, outputs, &recorder),
      engine(model, shell, output, recorder, random) {}

void Performance::startFrom(int32_t tenths) { moveTimeLine(model, timeLinePixelAt(model, tenths)); }

void Performance::play(PlaybackView& view, PlayClock& clock, bool record) {
  // Set before runPlayback, which would otherwise play track 0 alone; recording also begins first,
  // so the set-up's program changes can reach it.
  model.playingComposition = 1;
  if (record) recorder.beginRecording(engine.hundredths);
  engine.runPlayback(view, clock);
  model.playingComposition = 0;
  moveTimeLine(model, 0);
}

}  // namespace sonavine
