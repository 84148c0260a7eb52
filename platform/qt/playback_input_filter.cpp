#include "platform/qt/playback_input_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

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
  const PlaybackInput input = pending_;
  if (input == PlaybackInput::PianoPress || input == PlaybackInput::PianoRelease) {
    x = x_;
    y = y_;
  }
  // A stop stays asked for; a piano point is handed over once.
  if (input != PlaybackInput::Stop) pending_ = PlaybackInput::None;
  return input;
}

bool PlaybackInputFilter::eventFilter(QObject* watched, QEvent* event) {
  if (!isInput(event->type())) return false;
  if (pending_ == PlaybackInput::Stop) return true;
  switch (event->type()) {
    case QEvent::KeyRelease:
      if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) pending_ = PlaybackInput::Stop;
      break;
    case QEvent::Close:
      // Closing a window during a play ends the play (all notes off); the
      // window stays, and the next close asks as usual.
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) pending_ = PlaybackInput::Stop;
      event->ignore();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      const bool press = event->type() == QEvent::MouseButtonPress;
      if (piano_) {
        const QPoint at = piano_->mapFromGlobal(mouse->globalPosition().toPoint());
        if (watched == piano_.data() || piano_->rect().contains(at)) {
          pending_ = press ? PlaybackInput::PianoPress : PlaybackInput::PianoRelease;
          x_ = at.x();
          y_ = at.y();
          break;
        }
      }
      if (press) pending_ = PlaybackInput::Stop;
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace sonavine
