#pragma once
// The notes filter "FEN_FILTRE": one switch per MIDI note over
// filterEditCopy, the notes the loop cannot produce greyed, Clear all and
// Set all, and Save Scale / Load Scale, which end the dialog for the editor
// to run the file command. Works on the model by reference; lives only while
// it runs modally.

#include "platform/qt/template_dialog.h"

namespace sonavine {

class CompositionModel;
struct LoopEditing;

enum FilterResult { kFilterOk = 1, kFilterCancel = 2, kFilterSaveScale = 3, kFilterLoadScale = 4 };

class TFiltre : public TemplateDialog {
  Q_OBJECT

 public:
  // host's main window is the dialog's parent (the loop editor).
  TFiltre(DialogHost& host, CompositionModel& model);

  void EvCommand(int id, int notifyCode) override;

 protected:
  void SetupWindow() override;

 private:
  void showNote(int note);

  CompositionModel& model_;
};

// The editor's "Filter" command once its form is collected: working copy 0's
// filter into filterEditCopy, the dialog over the editor, the scale file
// asked for, and the edited filter back unless the dialog was cancelled.
void EditNotesFilter(LoopEditing& editing, QWidget* editor);

}  // namespace sonavine
