#pragma once
// One of the time prompt's four fields: takes digits only and moves the
// keyboard through the fields by the prompt's tracked field index.
// Owned by its dialog, which it asks to move the focus.

#include <QLineEdit>

namespace sonavine {

class TQues_Time;

class TEdit_Time : public QLineEdit {
 public:
  TEdit_Time(TQues_Time& prompt, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TQues_Time& prompt_;
};

}  // namespace sonavine
