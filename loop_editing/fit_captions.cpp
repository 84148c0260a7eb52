/*
 * Widens each caption that is too narrow for its text, measured in the label's current font, so
 * the font must be set first.
 */
#include "loop_editing/fit_captions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>

namespace sonavine {

void fitCaptions(QWidget& dialog) {
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    if (label->text().isEmpty() || needed <= label->width()) continue;
    label->setWordWrap(false);
    QRect r = label->geometry();
    // A centred caption grows on both sides: 11 missing pixels become 5 left and 6 right.
    if (label->alignment() & Qt::AlignHCenter)
      r.adjust(-(needed - r.width()) / 2, 0, (needed - r.width() + 1) / 2, 0);
    else if (label->alignment() & Qt::AlignRight)
      r.setLeft(r.right() - needed + 1);
    else
      r.setWidth(needed);
    label->setGeometry(r);
  }
}

}  // namespace sonavine
