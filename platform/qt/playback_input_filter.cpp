#include "platform/qt/playback_input_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace sonavine {

namespace {

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
      return true;
    default:
      return false;
  }
}

}  // namespace

PlaybackInputFilter::PlaybackInputFilter(QWidget* piano) : piano_(piano) { qApp->installEventFilter(this); }

PlaybackInputFilter::~PlaybackInputFilter() { qApp->removeEventFilter(this); }

PlaybackInput PlaybackInputFilter::poll(int& x, int& y) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!piano_points_.empty()) {
    const PianoPoint point = piano_points_.front();
    piano_points_.pop_front();
    x = point.x;
    y = point.y;
    return point.input;
  }
  // A stop stays asked for.
  return stop_ ? PlaybackInput::Stop : PlaybackInput::None;
}

// A mouse event first reaches the top-level window, where Qt picks the
// widget under the pointer and gives it the grab on a press. A press (or
// double click) over the piano, and every release, go on to that routing, so
// the piano holds the grab and a release dragged off it still comes to the
// piano; the widget-level event is then taken here like any other.
bool PlaybackInputFilter::routedToPiano(QObject* watched, QEvent* event) const {
  if (!piano_ || watched->isWidgetType()) return false;
  if (event->type() == QEvent::MouseButtonRelease) return true;
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (!press || stop_) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  return mouse->button() == Qt::LeftButton && piano_->isVisible() && watched == piano_->window()->windowHandle() &&
         piano_->rect().contains(piano_->mapFromGlobal(mouse->globalPosition().toPoint()));
}

bool PlaybackInputFilter::eventFilter(QObject* watched, QEvent* event) {
  if (!isInput(event->type())) return false;
  if (routedToPiano(watched, event)) return false;
  if (event->type() == QEvent::Close) {
    // Closing a window during a play ends the play (all notes off); the
    // window stays, and the next close asks as usual. The close box and
    // QWidget::close reach the window's QWindow first, and the widget only
    // through it.
    if (watched->isWindowType() || (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
      stop_ = true;
    event->ignore();
    return true;
  }
  if (stop_) return true;
  switch (event->type()) {
    case QEvent::KeyRelease:
      if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) stop_ = true;
      break;
    // Qt turns the second press of a quick pair into a double click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      const bool press = event->type() != QEvent::MouseButtonRelease;
      if (piano_) {
        const QPoint at = piano_->mapFromGlobal(mouse->globalPosition().toPoint());
        if (watched == piano_.data() || piano_->rect().contains(at)) {
          piano_points_.push_back({press ? PlaybackInput::PianoPress : PlaybackInput::PianoRelease, at.x(), at.y()});
          break;
        }
      }
      if (press) stop_ = true;
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace sonavine
