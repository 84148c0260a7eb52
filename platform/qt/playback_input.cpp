/*
 * Collects the user's input during a play and hands it to the engine piece by piece. poll runs the
 * event loop, which calls eventFilter for the events it delivers; the filter queues those that
 * matter in inputs_, and poll then takes the oldest. The filter works from construction to
 * destruction, so the application object must exist throughout.
 */
#include "platform/qt/playback_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace sonavine {

namespace {

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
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

PlaybackInputFilter::PlaybackInputFilter(QWidget* piano) : piano_(piano) {
  QCoreApplication::instance()->installEventFilter(this);
}

PlaybackInputFilter::~PlaybackInputFilter() { QCoreApplication::instance()->removeEventFilter(this); }

// Returns one input a call and leaves the rest queued in order. x and y stay untouched on None and
// become 0 on Stop.
PlaybackInput PlaybackInputFilter::poll(int& x, int& y) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (inputs_.empty()) return PlaybackInput::None;
  const Input input = inputs_.front();
  inputs_.pop_front();
  x = input.x;
  y = input.y;
  return input.kind;
}

bool PlaybackInputFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!isInput(type)) return false;
  // Mouse and key events reach the window first and its widget next: only
  // the widget's copy counts, and the window's goes on to be routed there.
  if (!watched->isWidgetType()) return type == QEvent::Close;
  if (type == QEvent::KeyRelease) {
    // A held key can produce auto-repeat releases; skipping them means the play stops when the key
    // is really let go.
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) inputs_.push_back({PlaybackInput::Stop, 0, 0});
  } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
             type == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // A double click counts as a press, since Qt sends it in place of the second press of a
      // quick pair.
      const bool press = type != QEvent::MouseButtonRelease;
      // piano_ turns null if the widget is destroyed, and a press then stops the play. A left
      // click on the piano at (40, 12) queues PianoPress and PianoRelease with that point;
      // elsewhere it queues a single Stop.
      if (piano_ && watched == piano_.data()) {
        const QPoint at = mouse->position().toPoint();
        inputs_.push_back({press ? PlaybackInput::PianoPress : PlaybackInput::PianoRelease, at.x(), at.y()});
      } else if (press) {
        inputs_.push_back({PlaybackInput::Stop, 0, 0});
      }
    }
  }
  return true;
}

}  // namespace sonavine
