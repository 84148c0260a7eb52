#pragma once
// The main window's two child dialogs, the toolbar and the composition
// window, with the placing state they share, created in the main window's
// start-up and wired to the program's services. The widgets are children of
// the main window (which destroys them); this object owns the placing state
// and must be destroyed after the main window.

#include <memory>

#include "app/composition_window.h"

namespace sonavine {

class MainServices;
class Placing;
class TMain;
class TPrinc;

class CompositionWindows {
 public:
  CompositionWindows(DialogHost& host, CompositionModel& model, PerformanceParts& parts, TMain& main,
                     MainServices& services);
  ~CompositionWindows();

  TCompo& compo() { return *compo_; }
  TPrinc& toolbar() { return *toolbar_; }
  Placing& placing() { return *placing_; }

 private:
  TCompo* compo_;
  std::unique_ptr<Placing> placing_;
  TPrinc* toolbar_;
};

}  // namespace sonavine
