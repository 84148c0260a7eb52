#pragma once
// The name prompt: one line of text under a caption chosen by the caller.

#include "platform/qt/template_dialog.h"

namespace sonavine {

class TQuesnom : public TemplateDialog {
  Q_OBJECT

 public:
  // buffer holds at least maxLen + 1 bytes; it receives the text on OK.
  TQuesnom(DialogHost& host, char* buffer, const char* caption, int maxLen);

  void EvCommand(int id, int notifyCode) override;

 protected:
  void SetupWindow() override;

 private:
  char* buffer_;
  QString caption_;
  int maxLen_;
};

// Shows the buffer's text (code page 1252, as names are stored) for
// editing; the field takes only characters the code page has. True on OK:
// the buffer then holds the entered text, at most maxLen characters. False
// on Cancel, the buffer unchanged.
bool QuesNom(DialogHost& host, char* buffer, const char* caption, int maxLen);

}  // namespace sonavine
