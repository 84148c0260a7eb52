/*
 * Makes a BitButton from C arguments, reading a null caption as an empty one.
 */
#include "bitbutton/avine_factory.h"

#include "bitbutton/bit_button.h"

extern "C" {

QWidget* avineCreateBitButton(int controlId, const char* caption, QWidget* parent) {
  const QString text = caption != nullptr ? QString::fromUtf8(caption) : QString();
  return new sonavine::BitButton(controlId, text, parent);
}
}
