#pragma once
// The program's two drag cursors: "PLACE" while an item is carried to a
// track, "BOUGE" while an event is moved along one. Their pictures are drawn
// by resources/cursors/make_cursors at 1x and 2x; the hot spots are in 1x
// pixels, the tip of PLACE's arrow and the middle of BOUGE.

#include <QCursor>

namespace sonavine {

QCursor loadPlaceCursor();
QCursor loadMoveCursor();

}  // namespace sonavine
