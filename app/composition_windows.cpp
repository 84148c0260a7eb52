#include "app/composition_windows.h"

#include "app/placing.h"
#include "app/main_window.h"
#include "app/main_toolbar.h"
#include "app/track_view.h"

namespace sonavine {

// The toolbar is made first, as the main window's start-up has it; it needs
// the composition window and the placing state, so they exist before it.
CompositionWindows::CompositionWindows(DialogHost& host, CompositionModel& model, PerformanceParts& parts, TMain& main,
                                       MainServices& services)
    : compo_(new TCompo(host, model, parts, &main)),
      placing_(std::make_unique<Placing>(model, host.shell, *compo_)),
      toolbar_(new TPrinc(host, model, *compo_, *placing_, services, &main)) {
  compo_->setPlacing(placing_.get());
  for (int k = 0; k < kTracks; ++k) compo_->trackView(k)->setPlacing(placing_.get());
  placing_->setCursors(main.placeCursor(), main.moveCursor());
  toolbar_->showMenu = [&main] { main.showMainMenu(); };
  toolbar_->SetupWindow();
  compo_->SetupWindow();
  toolbar_->show();
  compo_->show();
}

CompositionWindows::~CompositionWindows() = default;

}  // namespace sonavine
