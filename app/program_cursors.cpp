#include "app/program_cursors.h"

#include <QGuiApplication>

#include "platform/qt/scaled_picture.h"

namespace sonavine {

namespace {

// At the highest scale of any screen: a cursor is shared by every window.
QCursor cursorFrom(const QString& name, QPoint hotSpot) {
  const QPixmap picture = scaledPicture(QStringLiteral(":/cursors/") + name, qGuiApp->devicePixelRatio());
  // Qt's X11 plugin puts the hot spot on that pixel of the picture, whatever
  // its device-pixel ratio (elsewhere it counts in logical pixels): on a 2x
  // picture the click would land halfway between its corner and the tip.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) hotSpot *= picture.devicePixelRatio();
  return QCursor(picture, hotSpot.x(), hotSpot.y());
}

}  // namespace

QCursor loadPlaceCursor() { return cursorFrom(QStringLiteral("PLACE"), {16, 31}); }

QCursor loadMoveCursor() { return cursorFrom(QStringLiteral("BOUGE"), {16, 16}); }

}  // namespace sonavine
