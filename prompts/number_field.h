#pragma once
// The number prompt's entry field: lets through digits, the minus sign and
// control keys; every other character is dropped. Owned by its dialog.

#include <QLineEdit>

namespace sonavine {

class TEdit_Nombre : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace sonavine
