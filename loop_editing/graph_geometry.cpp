/*
 * Turns a loop's value table into pixel points. The scale comes first, from the loop's range and
 * unit count, and both the curve and the band offset are measured with it, so they always agree.
 */
#include "loop_editing/graph_geometry.h"

#include <algorithm>
#include <cmath>

namespace sonavine {

namespace {

constexpr int kTop = 2;
constexpr int kBottom = 292;

// Keeps a damaged unit count from indexing past the value table.
int lastUnit(const LoopRecord& loop) { return std::clamp<int>(loop.units, 0, kMaxValues - 1); }

}  // namespace

GraphScale graphScale(const LoopRecord& loop) {
  GraphScale s{};
  // A range of 20 to 80 gives 290 / 60, about 4.83 pixels per step; an empty or inverted range
  // counts as one step.
  s.vscale = (kBottom - kTop) / static_cast<double>(std::max(1, loop.highValue - loop.lowValue));
  const int units = lastUnit(loop);
  s.count = loop.symmetrical == 1 ? 2 * units - 1 : units;
  s.hscale = kGraphWidth / static_cast<double>(std::max(1, s.count));
  return s;
}

int bandOffset(const LoopRecord& loop) {
  if (loop.randomSpace == 0 || loop.valueKind != kNotes) return 0;
  return static_cast<int>(std::trunc(loop.randomSpace * graphScale(loop).vscale));
}

std::vector<QPoint> curvePoints(const LoopRecord& loop, int d) {
  const GraphScale s = graphScale(loop);
  const auto yOf = [&loop, &s, d](int i) {
    return static_cast<int>(std::trunc(kBottom + (loop.lowValue - loop.values[i]) * s.vscale)) + d;
  };
  std::vector<QPoint> points;
  double x = 0;
  int y = yOf(0);
  if (d != 0) y = std::clamp(y, kTop, kBottom);
  points.emplace_back(0, y);
  const auto next = [&](int i) {
    x += s.hscale;
    points.emplace_back(static_cast<int>(std::trunc(x)), std::clamp(yOf(i), kTop, kBottom));
  };
  const int units = lastUnit(loop);
  for (int i = 1; i <= units; ++i) next(i);
  // The mirrored half repeats neither the peak nor unit 0: with 3 units the points are 0 1 2 3 2
  // 1, five steps, which is the count 2 x 3 - 1.
  if (loop.symmetrical == 1)
    for (int i = units - 1; i >= 1; --i) next(i);
  return points;
}

int unitsShown(const LoopRecord& loop) { return loop.symmetrical == 1 ? 2 * loop.units : loop.units; }

}  // namespace sonavine
