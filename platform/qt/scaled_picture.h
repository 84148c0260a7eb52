#pragma once
// Pictures at the screen's scale. Every picture file NAME.png has a twin
// NAME@2x.png drawn from the same drawing at twice the resolution. Where the
// device-pixel ratio is above 1 the twin is taken, its ratio set to 2, so Qt
// paints it at the same logical size but one device pixel per drawn pixel.
// Header-only: the control library compiles it in as well.

#include <QPixmap>
#include <QString>

namespace sonavine {

// base is the path without ".png"; null when neither file exists.
inline QPixmap scaledPicture(const QString& base, qreal devicePixelRatio) {
  if (devicePixelRatio > 1.0) {
    QPixmap twice(base + QStringLiteral("@2x.png"));
    if (!twice.isNull()) {
      twice.setDevicePixelRatio(2.0);
      return twice;
    }
  }
  return QPixmap(base + QStringLiteral(".png"));
}

}  // namespace sonavine
