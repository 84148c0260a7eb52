#pragma once
// The main window's client: the dark-blue background, the program's command
// menu and the start-up sequence. Parent of the toolbar, the composition
// window and every prompt and settings dialog. One instance, owned by the
// application; it releases the composition when destroyed.

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "app/main_services.h"
#include "platform/qt/dialog_host.h"

namespace sonavine {

class CompositionModel;

enum MainCommand {
  kCmdQuit = 101,
  kCmdInternalOutput = 102,
  kCmdMidiOutput = 103,
  kCmdTestControls = 104,
  kCmdNameControls = 105,
  kCmdConfigureMidiOut = 106,
  kCmdSynchronise = 107,
  // Beyond the seven: they stand after them.
  kCmdUndo = 120,
  kCmdRedo = 121,
  kCmdExportSound = 122,
};

class TMain : public QWidget {
  Q_OBJECT

 public:
  TMain(DialogHost& host, CompositionModel& model, MainServices& services);
  ~TMain() override;

  // The whole start-up sequence; run once, after the window is created.
  void SetupWindow();
  // Asks "Quit Sonavine ?"; true on OK. With unsaved changes, asks whether
  // to save them instead; true unless cancelled or the save failed.
  bool CanClose();
  void EvCommand(int id, int notifyCode);

  QMenu& mainMenu() { return mainMenu_; }
  // The check marks of "Internal Output" and "MIDI Output".
  void checkOutputs(bool internalChecked, bool portChecked);

  const QCursor& placeCursor() const { return placeCursor_; }
  const QCursor& moveCursor() const { return moveCursor_; }
  bool refreshPending() const { return refreshPending_; }
  // True once the Quit command's question was answered OK.
  bool closeConfirmed() const { return closeConfirmed_; }

 public Q_SLOTS:
  // Pops the command menu up under the toolbar's MENU button.
  void showMainMenu();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void buildMenu();
  void addEditItems();
  void showEditItems();
  void showOutputMarks();
  void createToolbar();
  void synchroniseTracks();
  void cancelPlacingIfAny();

  DialogHost& host_;
  CompositionModel& model_;
  MainServices& services_;
  QMenu mainMenu_;
  QCursor placeCursor_;
  QCursor moveCursor_;
  QPointer<QWidget> menuButton_;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  int timerId_ = 0;
  bool internalChecked_ = false;
  bool portChecked_ = false;
  bool refreshPending_ = true;
  bool closeConfirmed_ = false;
};

}  // namespace sonavine
