#pragma once
// One track view of the composition window: 526 x 18 pixels inside a one
// pixel border, showing the track's events as red marks with their labels.
// The placing of items with the mouse (pick up, carry, drop, double click)
// arrives here through the placing controller, in the view's own
// coordinates. Owned by the composition window.

#include <QWidget>

namespace sonavine {

class CompositionModel;
class Placing;

inline constexpr int kTrackViewWidth = 526;
inline constexpr int kTrackViewHeight = 18;

class TStatSon : public QWidget {
  Q_OBJECT

 public:
  TStatSon(int track, CompositionModel& model, QWidget* parent);

  int track() const { return track_; }
  // Blank until the composition window first shows the composition.
  void setBlank(bool blank);
  void setPlacing(Placing* placing) { placing_ = placing; }

  // The drawing area's point under a point of the widget.
  static QPoint inArea(QPoint widgetPoint) { return widgetPoint - QPoint(1, 1); }
  static bool insideTrack(QPoint p) {
    return p.x() >= 0 && p.x() <= kTrackViewWidth && p.y() >= 0 && p.y() <= kTrackViewHeight - 1;
  }

  // The mouse, as the placing controller hands it over (drawing-area points).
  void buttonDown(QPoint p, QPoint globalPoint);
  void mouseMove(QPoint p, QPoint globalPoint);
  void buttonUp(QPoint p);
  void doubleClick(QPoint p);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int track_;
  CompositionModel& model_;
  Placing* placing_ = nullptr;
  bool blank_ = true;
};

// The label of an event code, or empty when the event cannot be shown (an
// empty loop slot, a code outside 0 to 116).
QString eventLabel(const CompositionModel& model, int16_t code);

}  // namespace sonavine
