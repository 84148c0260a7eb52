#pragma once
// The application object "Sonavine": owns the program-wide objects (the
// open file, the composition model, the configuration file, the MIDI output)
// and the main frame, and runs the event loop. One instance, made by the
// program entry once the control library is loaded.

#include <memory>

#include "platform/qt/control_library.h"

namespace sonavine {

class CompositionModel;
class Shell;
class TMain;

class SonavineApp {
 public:
  SonavineApp(Shell& shell, ButtonFactory createButton);
  ~SonavineApp();

  // Creates the main window, which runs the start-up, and shows it maximised.
  void start();
  // start, then the event loop until the main window closes; its result.
  int run();

  CompositionModel& model();
  TMain& mainWindow();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace sonavine
