/*
 * Works out window and control rectangles from character counts, taking 8 pixels a character plus
 * 40, and centres the frame on x = 320. The result is plain data until a prompt applies it.
 */
#include "prompts/prompt_layout.h"

#include <algorithm>

#include <QWidget>

#include "platform/qt/dialog_frame.h"

namespace sonavine {

namespace {

// The caption width is applied last, so it may exceed the 640 limit: 700 wanted with a caption of
// 660 gives 660.
int promptWidth(int wanted, int captionWidth) {
  return std::max(std::max(std::min(wanted, 640), 150), captionWidth);
}

int textWidthOf(int characters) { return 8 * characters + 40; }

}  // namespace

PromptLayout namePromptLayout(int captionLength, int maxLen, int captionWidth) {
  // For maxLen 8 this is 112; with a 10-character caption the width rises from 120 to the minimum
  // 150, and the field starts at x = 29.
  const int fieldWidth = textWidthOf(maxLen + 1);
  const int width = promptWidth(std::max(textWidthOf(captionLength), fieldWidth), captionWidth);
  PromptLayout l;
  l.frame = QRect(320 - width / 2, 220, width, 107);
  l.band = QRect(4, 4, width - 18, 27);
  l.field = QRect(width / 2 - fieldWidth / 2 + 10, 6, fieldWidth - 29, 23);
  l.ok = QRect(4, 36, 64, 40);
  l.cancel = QRect(width - 78, 36, 64, 40);
  return l;
}

PromptLayout numberPromptLayout(int captionLength, int digits, int captionWidth) {
  const int fieldWidth = textWidthOf(digits + 1);
  // The extra 18 is the width of the arrows, which stand to the right of the band.
  const int width = promptWidth(std::max(textWidthOf(captionLength), fieldWidth + 18), captionWidth);
  const int x0 = (width - 18) / 2 - fieldWidth / 2 + 10;
  PromptLayout l;
  l.frame = QRect(320 - width / 2, 220, width, 117);
  l.field = QRect(x0, 10, fieldWidth - 29, 23);
  l.band = QRect(x0 - 2, 4, fieldWidth - 25, 36);
  l.spin = QRect(x0 + fieldWidth - 25, 4, 18, 36);
  l.ok = QRect(4, 46, 64, 40);
  l.cancel = QRect(width - 78, 46, 64, 40);
  return l;
}

int promptCaptionWidth(const QWidget& window, const QString& caption) {
  return captionClientWidth(caption, window.devicePixelRatioF()) + 2 * kPromptFrameBorder;
}

void placePromptFrame(QWidget& window, const QRect& frame) {
  window.setFixedSize(frame.width() - 2 * kPromptFrameBorder,
                frame.height() - 2 * kPromptFrameBorder - kPromptFrameCaption);
  window.move(frame.topLeft());
}

}  // namespace sonavine
