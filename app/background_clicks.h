#pragma once
// A left press or release on a window's background (the window itself, or
// a control that lets the click through) abandons a carrying: the main
// window, the toolbar and the composition window each get one. A child
// object of the window, which owns it.

#include <functional>

#include <QObject>

class QWidget;

namespace sonavine {

class BackgroundClicks : public QObject {
 public:
  // cancelIfCarrying runs before the window's own handling of the click.
  BackgroundClicks(QWidget* window, std::function<void()> cancelIfCarrying);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> cancelIfCarrying_;
};

}  // namespace sonavine
