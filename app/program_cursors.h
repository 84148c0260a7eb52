#pragma once
// The program's two drag cursors: "PLACE" while an item is carried to a
// track, "BOUGE" while an event is moved along one.

#include <QCursor>

namespace sonavine {

QCursor loadPlaceCursor();
QCursor loadMoveCursor();

}  // namespace sonavine
