#pragma once
// The base of every dialog built from a template. A click on a control
// arrives in EvCommand(id, notifyCode); the default processing ends the
// dialog: OK (1) after the close check, Cancel or Escape (2) without it.
// Enter is OK. The dialog owns its controls; it is created and destroyed by
// whoever runs it.

#include <map>

#include <QDialog>

#include "platform/qt/dialog_builder.h"
#include "platform/qt/dialog_host.h"

namespace sonavine {

inline constexpr int kIdOk = 1;

// The font of dialogs built in the system font; windows that draw their own
// texts use it too.
QFont dialogSystemFont();
// The font of dialogs built in 8-point "MS Sans Serif".
QFont dialogSansSerif8Font();
inline constexpr int kIdCancel = 2;

class TemplateDialog : public QDialog {
  Q_OBJECT

 public:
  // The dialog's parent is the host's main window.
  TemplateDialog(DialogHost& host, const DialogTemplate& dialogTemplate,
                 const std::map<int, ControlMaker>& makers = {});

  // Places the window and runs SetupWindow, once; Execute does it when needed.
  void Create();
  // Runs the dialog modally; the id that ended it.
  int Execute();

  QWidget* control(int id) const;

  // The command path every click takes; public so that tests and owners can
  // send a command as the dialog manager would.
  virtual void EvCommand(int id, int notifyCode);

 protected:
  virtual void SetupWindow() {}
  virtual bool CanClose() { return true; }

  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override;

  DialogHost& host;

 private:
  const DialogTemplate& template_;
  std::map<int, QWidget*> controls_;
  bool created_ = false;
};

}  // namespace sonavine
