#include "app/program_cursors.h"

#include <QPainter>
#include <QPixmap>

namespace sonavine {

namespace {

QPixmap blankCursorPicture() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  return picture;
}

void outlined(QPainter& p, const QPolygon& shape) {
  p.setPen(QPen(Qt::white, 3));
  p.drawPolygon(shape);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::black);
  p.drawPolygon(shape);
}

}  // namespace

// An arrow pointing down onto a small event block: where the click lands,
// the item goes.
QCursor loadPlaceCursor() {
  QPixmap picture = blankCursorPicture();
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  outlined(p, QPolygon({{16, 31}, {8, 21}, {13, 21}, {13, 8}, {19, 8}, {19, 21}, {24, 21}}));
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(200, 0, 0));
  p.drawRect(9, 0, 14, 6);
  p.end();
  return QCursor(picture, 16, 31);
}

// Arrows left and right: the event slides along its track.
QCursor loadMoveCursor() {
  QPixmap picture = blankCursorPicture();
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  outlined(p, QPolygon({{1, 16}, {9, 8}, {9, 13}, {23, 13}, {23, 8}, {31, 16}, {23, 24}, {23, 19}, {9, 19}, {9, 24}}));
  p.end();
  return QCursor(picture, 16, 16);
}

}  // namespace sonavine
