#pragma once
// The composition time line: the cursor pixel (0..526) and the play position
// it stands for. Shared by the composition window and the command-line tool;
// the window only paints what these decide.

#include <cstdint>

#include "engine/track_event.h"

namespace sonavine {

class CompositionModel;

inline constexpr int kTimeLinePixels = 526;

// The cursor at pixel x: cursorX = x and playPosition the time of that pixel.
void moveTimeLine(CompositionModel& model, int x);
// The pixel of a time given in tenths, as dragging the cursor marker finds it.
int timeLinePixelAt(const CompositionModel& model, int32_t tenths);
// The cursor on the pixel of a time and the play position that time itself,
// not the pixel's (a play that follows an outside transport starts there).
void placeTimeLineAt(CompositionModel& model, int32_t tenths);
// One tenth of a second later.
void advanceOneTenth(EventTime& time);

}  // namespace sonavine
