/*
 * Watches its window's events and calls the given function on each left press or release;
 * eventFilter answers false, so the event still reaches the window's own handling afterwards.
 */
#include "app/background_clicks.h"

#include <QMouseEvent>
#include <QWidget>

namespace sonavine {

BackgroundClicks::BackgroundClicks(QWidget* window, std::function<void()> cancelIfCarrying)
    : QObject(window), cancelIfCarrying_(std::move(cancelIfCarrying)) {
  window->installEventFilter(this);
}

bool BackgroundClicks::eventFilter(QObject*, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    cancelIfCarrying_();
  return false;
}

}  // namespace sonavine
