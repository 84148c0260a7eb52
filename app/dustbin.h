#pragma once
// The dustbin: the toolbar's BitButton 13, made by the library's factory,
// with the behaviour of a drop target. It holds one item taken off a track
// (its code in the placing state) and shows it lit; it shows itself pressed
// while an event hovers over it. Owned by the toolbar; the button is the
// toolbar's child.

#include <QPoint>
#include <QPointer>

class QWidget;

namespace sonavine {

class Placing;

class TPoubelle {
 public:
  TPoubelle(QWidget* button, Placing& placing);

  QWidget* button() const { return button_; }
  bool inside(QPoint p) const;
  void setLit(bool lit);
  void setPressed(bool pressed);

  // The mouse, as the placing controller hands it over (button points).
  void buttonUp(QPoint p);
  void mouseMove(QPoint p, bool leftDown);

 private:
  QPointer<QWidget> button_;
  Placing& placing_;
};

}  // namespace sonavine
