#include "platform/qt/pump_messages.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace sonavine {

void pumpMessages() {
  // processEvents already returns once the queue is empty; the bound only
  // guards against events that keep posting new ones.
  QEventLoop loop;
  for (int round = 0; round < 333; ++round) {
    QCoreApplication::sendPostedEvents();
    if (!loop.processEvents(QEventLoop::AllEvents)) break;
  }
}

}  // namespace sonavine
