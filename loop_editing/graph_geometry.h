#pragma once
// Where the visual-sounds graph draws a loop's value table in its 496 x 294
// pixel area: lowValue at y = 292, highValue at y = 2, one unit every
// hscale pixels, a symmetrical loop's mirrored half to the right, and the
// random band of a Notes loop as the same curve moved down and up.

#include <vector>

#include <QPoint>

#include "engine/loop_record.h"

namespace sonavine {

inline constexpr int kGraphWidth = 496;
inline constexpr int kGraphHeight = 294;

struct GraphScale {
  double vscale;  // pixels per value step
  int count;      // units drawn
  double hscale;  // pixels per unit
};

// A loop of no unit (a one-unit table can lose its repeated value) or a
// damaged range still gets a finite scale.
GraphScale graphScale(const LoopRecord& loop);

// The band's offset: trunc(randomSpace x vscale) for a Notes loop, else 0.
int bandOffset(const LoopRecord& loop);

// The points of one pass, in drawing order, with the curve moved down by d
// pixels (up when d is negative) and, when d is not 0, held inside the area.
std::vector<QPoint> curvePoints(const LoopRecord& loop, int d);

// What text 103 shows: the units, twice them when symmetrical.
int unitsShown(const LoopRecord& loop);

}  // namespace sonavine
