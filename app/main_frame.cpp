#include "app/main_frame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "platform/qt/dialog_frame.h"

namespace sonavine {

MainFrame::MainFrame(DialogHost& host, CompositionModel& model, MainServices& services)
    : client_(*new TMain(host, model, services)) {
  // A small frame with a close box: no title, nothing to minimise or
  // maximise; the program shows it maximised itself.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(shownCaption(QString()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&client_);
  resize(client_.size());
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (client_.closeConfirmed() || client_.CanClose())
    event->accept();
  else
    event->ignore();
}

}  // namespace sonavine
