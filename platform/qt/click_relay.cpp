#include "platform/qt/click_relay.h"

#include <QWidget>

namespace sonavine {

ClickRelay::ClickRelay(QWidget* window, std::function<void(int id)> command)
    : QObject(window), command_(std::move(command)) {}

bool ClickRelay::relay(QWidget* control, int id) {
  if (control->metaObject()->indexOfSignal("clicked()") == -1) return false;
  // String-based so that the library's buttons need no header of theirs here.
  connect(control, SIGNAL(clicked()), this, SLOT(clicked()));
  ids_.insert(control, id);
  return true;
}

void ClickRelay::clicked() {
  auto found = ids_.find(sender());
  if (found != ids_.end()) command_(found.value());
}

}  // namespace sonavine
