#include "app/t_curseur.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "app/t_compo.h"
#include "engine/composition_model.h"
#include "engine/time_line.h"

namespace sonavine {

TCurseur::TCurseur(TCompo& compo, CompositionModel& model, QWidget* parent)
    : QWidget(parent), compo_(compo), model_(model) {
  setFixedSize(15, 10);
}

// The two pictures are small enough to draw: a triangle pointing up at the
// time line, red at rest and green while held.
void TCurseur::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor colour = dragging_ ? QColor(0, 255, 0) : QColor(255, 0, 0);
  p.setPen(Qt::black);
  p.setBrush(colour);
  const QPoint triangle[] = {{7, 0}, {14, 9}, {0, 9}};
  p.drawPolygon(triangle, 3);
}

void TCurseur::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  lastScreenX_ = event->globalPosition().toPoint().x();
  dragging_ = true;
  compo_.drawTimeLine(model_.cursorX, 1);
  update();
}

// Qt's grab keeps the moves coming to the marker; it follows the pointer's
// screen x, so its own repositioning causes no move to skip.
void TCurseur::mouseMoveEvent(QMouseEvent* event) {
  const int screenX = event->globalPosition().toPoint().x();
  if (!dragging_ || screenX == lastScreenX_) return;
  const int x = std::clamp(model_.cursorX + (screenX - lastScreenX_), 0, kTimeLinePixels);
  lastScreenX_ = screenX;
  compo_.drawTimeLine(x, 2);
  compo_.moveMarker(x);
}

void TCurseur::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  if (compo_.timeLineShown()) compo_.drawTimeLine(model_.cursorX, 3);
  update();
}

}  // namespace sonavine
