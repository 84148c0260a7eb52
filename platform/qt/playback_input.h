#pragma once
// User input while runPlayback holds the program: an application-wide event
// filter swallows every input event and keeps only what the engine asks for
// (a key release or a left press stops; in graph mode a left press or
// release on the piano is handed over with its point). Painting and timers
// go on as usual. Exists for the length of one play; owns nothing.

#include <deque>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "engine/playback_view.h"

namespace sonavine {

class PlaybackInputFilter : public QObject {
 public:
  // piano: the widget whose left presses and releases are handed over, or
  // none (then a press there stops like any other).
  explicit PlaybackInputFilter(QWidget* piano = nullptr);
  ~PlaybackInputFilter() override;
  PlaybackInputFilter(const PlaybackInputFilter&) = delete;
  PlaybackInputFilter& operator=(const PlaybackInputFilter&) = delete;

  // Lets the waiting events through (painting, timers; input is swallowed)
  // and returns the first input that matters, in the piano's coordinates.
  PlaybackInput poll(int& x, int& y);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Input {
    PlaybackInput kind;
    int x, y;
  };
  QPointer<QWidget> piano_;
  std::deque<Input> inputs_;
};

// The PlaybackView of a window that shows nothing while it plays (the loop
// editor): it only polls the input.
class WindowPlaybackView : public PlaybackView {
 public:
  explicit WindowPlaybackView(QWidget* piano = nullptr) : input_(piano) {}
  void drawTimeLine(int) override {}
  void setTrackLight(int, bool) override {}
  void setGraphCursor(int, bool) override {}
  void resetPlayTimeDisplay() override {}
  PlaybackInput pollInput(int& x, int& y) override { return input_.poll(x, y); }

 private:
  PlaybackInputFilter input_;
};

}  // namespace sonavine
