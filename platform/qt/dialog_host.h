#pragma once
// What every dialog needs from the program: the main window as its parent,
// the control library's button factory and the shell for its messages.
// Owned by the program entry and handed to the windows by reference.

#include "platform/qt/control_library.h"

class QWidget;

namespace sonavine {

class Shell;

struct DialogHost {
  QWidget* mainWindow = nullptr;
  ButtonFactory createButton = nullptr;
  Shell& shell;
};

}  // namespace sonavine
