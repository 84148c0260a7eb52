#pragma once
// The piano keyboard of the visual-sounds graph (control 106): one octave
// under the mouse, notes 60 to 72 on working copy 0's channel at velocity
// 127, at most one sounding at a time. The graph enables it once it has
// drawn itself and silences it before and after a play and when it closes.
// Works on the model and the output by reference; a child of the graph.

#include <QWidget>

namespace sonavine {

class CompositionModel;
class MidiOutput;

class TPiano : public QWidget {
 public:
  TPiano(CompositionModel& model, MidiOutput& output, QWidget* parent);

  // The note under a point of the picture (pixels, 98 x 70): 60 to 72, or -1.
  static int KeyToNote(int x, int y);
  // Stops the keyboard's note and plays the key under the point, if any.
  void PlayKeyAt(int x, int y);

  void EvLButtonDown(QPoint point);
  void EvMouseMove(Qt::MouseButtons buttons, QPoint point);
  void EvLButtonUp();

  // pianoEnabled: the keyboard answers the mouse.
  void setPianoEnabled(bool enabled) { enabled_ = enabled; }
  bool pianoEnabled() const { return enabled_; }
  // Note off for the sounding note, pianoNote = -1.
  void silence();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void noteOff();
  void noteOn(int note);

  CompositionModel& model_;
  MidiOutput& output_;
  bool enabled_ = false;
};

}  // namespace sonavine
