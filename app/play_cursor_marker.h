#pragma once
// The play-cursor marker (control 144 of the composition window): a small
// triangle under the tracks, red ("CURS1") or green while pressed ("CURS2").
// Dragging it moves the time line; the cursor stays where it is let go.
// Owned by the composition window, which it calls back.

#include <QWidget>

namespace sonavine {

class TCompo;
class CompositionModel;

class TCurseur : public QWidget {
  Q_OBJECT

 public:
  TCurseur(TCompo& compo, CompositionModel& model, QWidget* parent);

  bool dragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TCompo& compo_;
  CompositionModel& model_;
  bool dragging_ = false;
  int lastScreenX_ = 0;
};

}  // namespace sonavine
