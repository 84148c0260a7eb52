#pragma once
// Dialog 100, "Bouton VELDO": a dialog editor's property sheet for one
// BitButton, its identifier and its text. The identifier goes to and from
// text through the editor's own conversions. The dialog writes the editor's
// record only when confirmed with an identifier the editor could convert.

#include "bitbutton/editor_interface.h"
#include "platform/qt/template_dialog.h"

namespace sonavine {

// What the style function hands its dialog: the editor's record and its
// conversions, none of them owned.
struct StyleDialogBlock {
  AvineControlStyle* record;
  AvineTextToId textToId;
  AvineIdToText idToText;
};

class StyleDialog : public TemplateDialog {
 public:
  StyleDialog(DialogHost& host, const StyleDialogBlock& block);

 protected:
  void SetupWindow() override;
  // OK: converts the identifier; a text the editor cannot convert beeps and
  // keeps the dialog open with the record unchanged.
  bool CanClose() override;

 private:
  const StyleDialogBlock& block_;
};

// The style function of the interface: runs the dialog modally over parent
// (may be null), gives the focus back to where it was, and returns 1 when
// the user confirmed it, else 0 (also when there is no record, no conversion
// or no running QApplication).
int runStyleDialog(QWidget* parent, AvineControlStyle* record, AvineTextToId textToId,
                   AvineIdToText idToText);

}  // namespace sonavine
