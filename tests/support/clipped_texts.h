#pragma once
// The texts a dialog cannot show whole in the fonts it draws with: labels
// too narrow or too low for their text (or wrapping it), buttons and radio
// buttons whose caption overruns the room the style leaves it, fields too
// narrow for what they hold, and list entries wider than the list. Each is
// named "text (class)", so a failure says what was cut.

#include <string>
#include <vector>

#include <QPushButton>

#include <QAbstractButton>
#include <QAbstractScrollArea>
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

// The static texts of a dialog that wrap past the foot of their box, and
// the texts (static or a radio button's caption) that run into their
// neighbour on the same line: closer than a blank to another text's drawn
// extent (the two read as one phrase), or closer than two pixels to the box
// of a field, button, list or scroll bar. Each is named "text (class) ...".
inline std::vector<std::string> crowdedTexts(const QWidget& dialog) {
  struct Item {
    QString name;
    QRect drawn;  // in the dialog's coordinates
    int blank;    // the width of a blank in its font; 0 for a box
  };
  std::vector<Item> items;
  std::vector<std::string> crowded;
  const auto named = [](const QString& text, const QWidget& w) {
    return QString("%1 (%2)").arg(text, w.metaObject()->className());
  };
  for (const QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisibleTo(&dialog) || w->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
    const QPoint origin = w->geometry().topLeft();
    const int blank = w->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->text().isEmpty()) continue;
      const QRect room = label->contentsRect();
      const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
      const QRect laid = label->fontMetrics().boundingRect(room, flags, label->text());
      if (laid.bottom() > room.bottom())
        crowded.push_back((named(label->text(), *label) + " wraps out of sight").toStdString());
      items.push_back({named(label->text(), *label), laid.intersected(room).translated(origin), blank});
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(radio);
      option.text = radio->text();
      const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
      const int right = std::min(contents.left() + radio->fontMetrics().horizontalAdvance(radio->text()), radio->width());
      items.push_back({named(radio->text(), *radio), QRect(0, 0, right, radio->height()).translated(origin), blank});
    } else if (qobject_cast<const QFrame*>(w) && !qobject_cast<const QAbstractScrollArea*>(w)) {
      continue;  // rectangles and frames: backgrounds, not controls
    } else {
      const auto* button = qobject_cast<const QAbstractButton*>(w);
      items.push_back({named(button ? button->text() : QString(), *w), w->geometry(), 0});
    }
  }
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = 0; j < items.size(); ++j) {
      const Item& a = items[i];
      const Item& b = items[j];
      if (i == j || a.blank == 0 || (b.blank != 0 && j < i)) continue;
      if (a.drawn.top() > b.drawn.bottom() || b.drawn.top() > a.drawn.bottom()) continue;  // not on one line
      const int gap = std::max(b.drawn.left() - a.drawn.right(), a.drawn.left() - b.drawn.right()) - 1;
      if (gap < (b.blank != 0 ? std::min(a.blank, b.blank) : 2))
        crowded.push_back((a.name + " runs into " + b.name).toStdString());
    }
  return crowded;
}

}  // namespace sonavine::testing
