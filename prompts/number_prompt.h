#pragma once
// The number prompt: a whole number between two bounds, with a spin control
// and a range check on OK.

#include <cstdint>

#include "platform/qt/template_dialog.h"

class QLineEdit;
class QScrollBar;

namespace sonavine {

class TQuesnum : public TemplateDialog {
  Q_OBJECT

 public:
  // value must already lie within [minimum, maximum]; QuesNum sees to it.
  TQuesnum(DialogHost& host, int16_t& value, const char* caption, int16_t minimum, int16_t maximum);

  void EvCommand(int id, int notifyCode) override;

  int digits() const { return digits_; }

 protected:
  void SetupWindow() override;

 private:
  void spin(int position);
  QLineEdit* field() const;
  QScrollBar* spinControl() const;
  int64_t fieldNumber() const;

  int16_t& value_;
  QString caption_;
  int16_t min_;
  int16_t max_;
  int digits_;
};

// Asks for a number between the bounds (given in either order). A value
// outside them is set to the smaller bound at once, even if the prompt is then
// cancelled. True on OK, with value the number or -1 for an empty field.
bool QuesNum(DialogHost& host, int16_t& value, const char* caption, int16_t boundA, int16_t boundB);

}  // namespace sonavine
