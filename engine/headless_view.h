#pragma once
// A PlaybackView with no window behind it: nothing is drawn and no input
// ever stops the play, which then ends with the composition.

#include "engine/playback_view.h"

namespace sonavine {

class HeadlessView : public PlaybackView {
 public:
  void drawTimeLine(int) override {}
  void setTrackLight(int, bool) override {}
  void setGraphCursor(int, bool) override {}
  void resetPlayTimeDisplay() override {}
  PlaybackInput pollInput(int&, int&) override { return PlaybackInput::None; }
};

}  // namespace sonavine
