#pragma once
// The time prompt: hours, minutes, seconds and tenths in four fields that the
// keyboard moves through by itself. No title bar; the prompt text stands in
// the dialog.

#include "engine/track_event.h"
#include "platform/qt/template_dialog.h"

class QLineEdit;

namespace sonavine {

class TQues_Time : public TemplateDialog {
  Q_OBJECT

 public:
  // time is read when the dialog opens and written on OK.
  TQues_Time(DialogHost& host, EventTime& time, const char* prompt);

  void EvCommand(int id, int notifyCode) override;

  // Field 0 hours, 1 minutes, 2 seconds, 3 tenths.
  QLineEdit* field(int index) const;
  int trackedField() const { return tracked_; }
  // Tracks the field, gives it the focus and selects its contents.
  void moveToField(int index);

 protected:
  void SetupWindow() override;

 private:
  EventTime& time_;
  QString prompt_;
  int tracked_ = 2;
};

// Shows time (empty fields when its tenths are negative). True on OK, with
// time as entered and normalised, or its tenths -1 when everything entered
// was zero; false on Cancel, time unchanged.
bool QuesTime(DialogHost& host, EventTime& time, const char* prompt);

}  // namespace sonavine
