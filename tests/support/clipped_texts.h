#pragma once
// The texts a dialog cannot show whole in the fonts it draws with: labels
// too narrow or too low for their text (or wrapping it), buttons and radio
// buttons whose caption overruns the room the style leaves it, fields too
// narrow for what they hold, and list entries wider than the list. Each is
// named "text (class)", so a failure says what was cut.

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

namespace sonavine::testing {

inline std::vector<std::string> clippedTexts(const QWidget& dialog) {
  std::vector<std::string> clipped;
  const auto add = [&clipped](const QString& text, const QWidget& w) {
    clipped.push_back(text.toStdString() + " (" + w.metaObject()->className() + ")");
  };
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text().isEmpty() || !label->isVisibleTo(&dialog)) continue;
    const QFontMetrics m = label->fontMetrics();
    const QRect room = label->contentsRect();
    if (m.horizontalAdvance(label->text()) > room.width() || m.height() > room.height()) add(label->text(), *label);
  }
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    const QString text = QString(button->text()).remove('&');
    if (text.isEmpty() || !button->isVisibleTo(&dialog)) continue;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    const QRect room = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, button);
    if (button->fontMetrics().horizontalAdvance(text) > room.width()) add(text, *button);
  }
  for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    if (edit->text().isEmpty() || !edit->isVisibleTo(&dialog)) continue;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    constexpr int kTextMargins = 2 * 2;  // QLineEdit's own margin on either side
    if (edit->fontMetrics().horizontalAdvance(edit->text()) > room.width() - kTextMargins) add(edit->text(), *edit);
  }
  for (const QListWidget* list : dialog.findChildren<QListWidget*>()) {
    for (int row = 0; row < list->count(); ++row)
      if (list->sizeHintForIndex(list->model()->index(row, 0)).width() > list->viewport()->width())
        add(list->item(row)->text(), *list);
  }
  return clipped;
}

}  // namespace sonavine::testing
