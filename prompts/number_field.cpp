/*
 * Filters keys by the first character they produce; a key that produces none, such as an arrow,
 * goes straight to the line edit.
 */
#include "prompts/number_field.h"

#include <QKeyEvent>

namespace sonavine {

void TEdit_Nombre::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (!text.isEmpty()) {
    const char16_t c = text.at(0).unicode();
    const bool wanted = c < 32 || (c >= u'0' && c <= u'9') || c == u'-';
    if (!wanted) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace sonavine
