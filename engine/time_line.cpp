/*
 * Maps pixels to play time and back in proportion to the model's total, setting cursor and play
 * position together.
 */
#include "engine/time_line.h"

#include <algorithm>

#include "engine/composition_model.h"

namespace sonavine {

void moveTimeLine(CompositionModel& model, int x) {
  model.compositionWindow.cursorX = static_cast<int16_t>(x);
  const int64_t total = std::max<int32_t>(model.totalTenths, 0);
  model.playPosition = tenthsToTime(static_cast<int32_t>(int64_t{x} * total / kTimeLinePixels));
}

int timeLinePixelAt(const CompositionModel& model, int32_t tenths) {
  // Also keeps a zero total out of the division below.
  if (model.totalTenths <= 0) return 0;
  const int64_t x = int64_t{tenths} * kTimeLinePixels / model.totalTenths;
  return static_cast<int>(std::clamp<int64_t>(x, 0, kTimeLinePixels));
}

void placeTimeLineAt(CompositionModel& model, int32_t tenths) {
  model.compositionWindow.cursorX = static_cast<int16_t>(timeLinePixelAt(model, tenths));
  // Keeps the tenths as given, even where the pixel was clamped.
  model.playPosition = tenthsToTime(tenths);
}

// Carries upward: 0:59:59.9 becomes 1:00:00.0, and hours do not wrap.
void advanceOneTenth(EventTime& t) {
  if (++t.tenths < 10) return;
  t.tenths = 0;
  if (++t.seconds < 60) return;
  t.seconds = 0;
  if (++t.minutes < 60) return;
  t.minutes = 0;
  ++t.hours;
}

}  // namespace sonavine
