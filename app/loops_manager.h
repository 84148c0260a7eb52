#pragma once
// The loops-memory manager "FEN_GESTION" ("Loops present in memory"): the
// list of the composition's loops with the "Silence" entry, and the choice of
// what to do with one. Deleting happens here; every other choice is handed to
// the toolbar in currentSlot and the dialog's result. Exists while it runs.

#include "platform/qt/template_dialog.h"

class QListWidget;

namespace sonavine {

class CompositionModel;
class Placing;
class TCompo;

enum GestionControl {
  kIdLoopList = 101,
  kIdNewLoop = 102,
  kIdUseIt = 103,
  kIdModifyIt = 104,
  kIdDeleteIt = 105,
};

class TGestion : public TemplateDialog {
  Q_OBJECT

 public:
  TGestion(DialogHost& host, CompositionModel& model, TCompo& compo, Placing& placing);

  // Runs the manager modally: 102, 103, 104, or 1 for the close button.
  static int run(DialogHost& host, CompositionModel& model, TCompo& compo, Placing& placing);

  void EvCommand(int id, int notifyCode) override;
  QListWidget* list() const;

 protected:
  void SetupWindow() override;

 private:
  void deleteLoop();
  void warnNoSelection();

  CompositionModel& model_;
  TCompo& compo_;
  Placing& placing_;
};

}  // namespace sonavine
