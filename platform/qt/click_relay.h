#pragma once
// Hands a click on a window's control to the window's command path as
// (control id, notification 0), the way the old dialog manager sent a
// command carrying the control's id. A child object of the window, which
// owns it; the controls it relays are the window's too.

#include <functional>

#include <QHash>
#include <QObject>

class QWidget;

namespace sonavine {

class ClickRelay : public QObject {
  Q_OBJECT

 public:
  ClickRelay(QWidget* window, std::function<void(int id)> command);

  // Relays the control's clicked() when it has that signal; true when it has.
  bool relay(QWidget* control, int id);

 private Q_SLOTS:
  void clicked();

 private:
  std::function<void(int id)> command_;
  QHash<QObject*, int> ids_;
};

}  // namespace sonavine
