/*
 * Plays one loop through the shared engine on a clock made for this call and released on return.
 * Without a clock it returns before touching the button or the model.
 */
#include "loop_editing/single_loop_play.h"

#include <QWidget>

#include "engine/composition_model.h"
#include "engine/play_clock.h"
#include "engine/playback_engine.h"
#include "loop_editing/loop_editing.h"

namespace sonavine {

void playSingleLoop(LoopEditing& editing, QWidget* playButton, PlaybackView& view, bool graphCursor,
                    double columnStep) {
  std::unique_ptr<PlayClock> clock = editing.makeClock ? editing.makeClock() : nullptr;
  if (!clock) return;
  CompositionModel& model = editing.model;
  if (playButton) playButton->setProperty("lit", true);
  TrackPlayState& track = model.playStates[0];
  // Saved because the play overwrites it; it is put back once runPlayback returns.
  const int16_t velocity = track.velocity;
  track.velocity = 127;
  model.playingComposition = 0;
  editing.engine.runPlayback(view, *clock, graphCursor, columnStep);
  track.velocity = velocity;
  // Leaves no pending unit for a later play.
  track.active = 0;
  track.unitDue = 0;
  if (playButton) playButton->setProperty("lit", false);
}

}  // namespace sonavine
