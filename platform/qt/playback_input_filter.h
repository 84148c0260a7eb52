#pragma once
// The user input of a performance. While it exists, an application-wide
// filter swallows every input event (mouse, key, wheel, touch, context menu,
// shortcut, close) and lets timers and painting through; a key release (not
// an auto-repeat), a left press or a close request is kept as a stop. With a
// piano widget given, a press or release on it is handed over with its point
// instead. Created by the window that plays, on the stack, for one play.

#include <QObject>
#include <QPointer>

#include <deque>

#include "engine/playback_view.h"

class QWidget;

namespace sonavine {

class PlaybackInputFilter : public QObject {
 public:
  explicit PlaybackInputFilter(QWidget* piano = nullptr);
  ~PlaybackInputFilter() override;

  // Lets the waiting events run (painting among them) and returns what the
  // user asked for since the last poll, one input a call in the order given;
  // a piano point comes in x and y.
  PlaybackInput poll(int& x, int& y);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PianoPoint {
    PlaybackInput input;
    int x, y;
  };
  bool routedToPiano(QObject* watched, QEvent* event) const;

  QPointer<QWidget> piano_;
  std::deque<PianoPoint> piano_points_;
  bool stop_ = false;
};

}  // namespace sonavine
