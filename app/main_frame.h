#pragma once
// The main frame: an untitled top-level window around TMain, shown
// maximised, whose close box asks TMain's close check. Owns its TMain; the
// application owns the frame.

#include <QWidget>

#include "app/main_services.h"
#include "platform/qt/dialog_host.h"

namespace sonavine {

class CompositionModel;
class TMain;

class MainFrame : public QWidget {
 public:
  MainFrame(DialogHost& host, CompositionModel& model, MainServices& services);

  TMain& client() { return client_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TMain& client_;
};

}  // namespace sonavine
