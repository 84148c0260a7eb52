#include "app/play_cursor_marker.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "app/composition_window.h"
#include "engine/composition_model.h"
#include "engine/time_line.h"
#include "platform/qt/scaled_picture.h"

namespace sonavine {

TCurseur::TCurseur(TCompo& compo, CompositionModel& model, QWidget* parent)
    : QWidget(parent), compo_(compo), model_(model) {
  setFixedSize(15, 10);
}

// "CURS2" while held, else "CURS1", as large as the marker.
void TCurseur::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QString name = dragging_ ? QStringLiteral(":/cursors/CURS2") : QStringLiteral(":/cursors/CURS1");
  p.drawPixmap(rect(), scaledPicture(name, devicePixelRatioF()));
}

void TCurseur::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  lastScreenX_ = event->globalPosition().toPoint().x();
  dragging_ = true;
  compo_.drawTimeLine(model_.compositionWindow.cursorX, 1);
  update();
}

// Qt's grab keeps the moves coming to the marker; it follows the pointer's
// screen x, so its own repositioning causes no move to skip.
void TCurseur::mouseMoveEvent(QMouseEvent* event) {
  const int screenX = event->globalPosition().toPoint().x();
  if (!dragging_ || screenX == lastScreenX_) return;
  const int x = std::clamp(model_.compositionWindow.cursorX + (screenX - lastScreenX_), 0, kTimeLinePixels);
  lastScreenX_ = screenX;
  compo_.drawTimeLine(x, 2);
  compo_.moveMarker(x);
}

void TCurseur::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  if (compo_.timeLineShown()) compo_.drawTimeLine(model_.compositionWindow.cursorX, 3);
  update();
}

}  // namespace sonavine
