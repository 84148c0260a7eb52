/*
 * Steers the keyboard through the time prompt: arrows, Backspace and a filled field make it change
 * the tracked field, while other accepted keys edit this one.
 */
#include "prompts/time_field.h"

#include <QKeyEvent>

#include "prompts/time_prompt.h"

namespace sonavine {

TEdit_Time::TEdit_Time(TQues_Time& prompt, QWidget* parent) : QLineEdit(parent), prompt_(prompt) {}

// The moves measure the tracked field, not necessarily this one: a click into
// another field does not change the tracked index.
void TEdit_Time::keyPressEvent(QKeyEvent* event) {
  const int index = prompt_.trackedField();
  switch (event->key()) {
    case Qt::Key_Right:
      if (index < 3) {
        prompt_.moveToField(index + 1);
        return;
      }
      break;
    case Qt::Key_Left:
      if (index > 0) {
        prompt_.moveToField(index - 1);
        return;
      }
      break;
    case Qt::Key_Backspace:
      // The size is tested before the key deletes anything: removing the only character moves back
      // a field, but Backspace in an empty field does not.
      if (index > 0 && prompt_.field(index)->text().size() == 1) {
        QLineEdit::keyPressEvent(event);
        prompt_.moveToField(index - 1);
        return;
      }
      break;
    default:
      break;
  }
  const QString text = event->text();
  if (text.isEmpty() || text.at(0).unicode() < 32) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const char16_t c = text.at(0).unicode();
  if (c >= u'0' && c <= u'9') {
    QLineEdit::keyPressEvent(event);
    const int tracked = prompt_.trackedField();
    // After 12 in field 0 the focus goes to field 1; field 3 has no successor and keeps it.
    if (prompt_.field(tracked)->text().size() >= 2 && tracked < 3) prompt_.moveToField(tracked + 1);
  }
  event->accept();
}

}  // namespace sonavine
