#pragma once
// What the playback engine tells the windows while it plays, and how it asks
// them for input. The composition window and the graph implement it; the
// command-line tool and tests use a headless one.

namespace sonavine {

enum class PlaybackInput { None, Stop, PianoPress, PianoRelease };

class PlaybackView {
 public:
  virtual ~PlaybackView() = default;
  // Moves the composition time line to pixel x (drawTimeLine with mode 2).
  virtual void drawTimeLine(int x) = 0;
  // A track light (composition window control 101 + track) on or off.
  virtual void setTrackLight(int track, bool lit) = 0;
  // The graph's vertical line at pixel x, or hidden when shown is false.
  virtual void setGraphCursor(int x, bool shown) = 0;
  // The composition window redraws its time readout in full.
  virtual void resetPlayTimeDisplay() = 0;
  // Polled every few milliseconds: a key release or left press stops; in graph
  // mode a press or release on the piano comes with the point in x and y.
  virtual PlaybackInput pollInput(int& x, int& y) = 0;
  // Graph mode: a press on the piano plays the key under the point (the
  // keyboard switches off its own sounding note and sets pianoNote).
  virtual void pianoPress(int /*x*/, int /*y*/) {}
};

}  // namespace sonavine
