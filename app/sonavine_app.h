#pragma once
// The application object "Sonavine": owns the program-wide objects (the
// open file, the composition model, the configuration file, the MIDI output)
// and the main frame, and runs the event loop. One instance, made by the
// program entry once the control library is loaded.

#include <memory>

#include "platform/control_library.h"

namespace sonavine {

class Shell;

class SonavineApp {
 public:
  SonavineApp(Shell& shell, ButtonFactory createButton);
  ~SonavineApp();

  // Creates the main window (which runs the start-up), shows it maximised
  // and runs the event loop until it closes; returns the loop's result.
  int run();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace sonavine
