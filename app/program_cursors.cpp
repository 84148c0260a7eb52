#include "app/program_cursors.h"

#include <QGuiApplication>

#include "platform/qt/scaled_picture.h"

namespace sonavine {

namespace {

// At the highest scale of any screen: a cursor is shared by every window.
QCursor cursorFrom(const QString& name, int hotX, int hotY) {
  return QCursor(scaledPicture(QStringLiteral(":/cursors/") + name, qGuiApp->devicePixelRatio()), hotX, hotY);
}

}  // namespace

QCursor loadPlaceCursor() { return cursorFrom(QStringLiteral("PLACE"), 16, 31); }

QCursor loadMoveCursor() { return cursorFrom(QStringLiteral("BOUGE"), 16, 16); }

}  // namespace sonavine
