/*
 * Builds the Qt controls of a dialog from its template. buildControls() goes through the template
 * in order, scales each rectangle to pixels and gets the widget from the caller's maker for that
 * id, from the control library's factory or from makeControl(), which leaves the kinds it doesn't
 * handle to makeStatic(). The list it returns pairs ids with plain pointers; the widgets made here
 * are children of the dialog, which deletes them.
 */
#include "platform/qt/dialog_builder.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace sonavine {

namespace {

// A radio button that does not check itself: the dialog sets the mark.
class ManualRadioButton : public QRadioButton {
 public:
  explicit ManualRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    // Qt would otherwise treat all radio buttons with the same parent as one group, and would
    // refuse to clear the one that is checked.
    setAutoExclusive(false);
  }

 protected:
  // Qt calls this on a click, before it emits clicked(). Left empty, the click is still reported
  // but only setChecked() moves the mark.
  void nextCheckState() override {}
};

// A group box as the old dialogs drew it: a thin frame whose caption breaks
// its top line. It fills nothing, so the dialog's own colour shows through,
// and it never takes a click from the controls it surrounds.
class GroupFrame : public QWidget {
 public:
  GroupFrame(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics metrics = fontMetrics();
    // The top line runs through the middle of the caption: with text 16 pixels high it lies at row
    // 8.
    const int top = metrics.height() / 2;
    p.setPen(QColor(128, 128, 128));
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, hence the 1
    // taken off each to stay inside the widget.
    p.drawRect(0, top, width() - 1, height() - 1 - top);
    if (title_.isEmpty()) return;
    // Two pixels of air on each side of the text, and at least 6 of the line left at both ends.
    // Text 50 wide takes 54, but in a box 40 wide it is held to 28.
    const QRect caption(6, 0, std::min(metrics.horizontalAdvance(title_) + 4, width() - 12), metrics.height());
    // Wipes the line behind the caption, so it must come after the frame and before the text.
    p.fillRect(caption, palette().window());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(caption, Qt::AlignCenter, title_);
  }

 private:
  QString title_;
};

// Horizontal part only; the callers add the vertical one. kCenter wins when both bits are set.
Qt::Alignment alignmentOf(unsigned style) {
  if (style & kCenter) return Qt::AlignHCenter;
  if (style & kRight) return Qt::AlignRight;
  return Qt::AlignLeft;
}

QWidget* makeStatic(const ControlTemplate& c, QWidget* parent) {
  switch (c.kind) {
    case ControlKind::GrayRect: {
      auto* rect = new QFrame(parent);
      // Without this the frame would not paint its Window colour and would stay invisible.
      rect->setAutoFillBackground(true);
      QPalette palette = rect->palette();
      palette.setColor(QPalette::Window, QColor(128, 128, 128));
      rect->setPalette(palette);
      return rect;
    }
    case ControlKind::BlackFrame: {
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      QPalette palette = frame->palette();
      // A plain frame draws its line in the WindowText colour.
      palette.setColor(QPalette::WindowText, Qt::black);
      frame->setPalette(palette);
      // A frame drawn around other controls must not take their clicks.
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      return frame;
    }
    case ControlKind::BlackRect: {
      auto* rect = new QFrame(parent);
      rect->setAutoFillBackground(true);
      QPalette palette = rect->palette();
      palette.setColor(QPalette::Window, Qt::black);
      rect->setPalette(palette);
      return rect;
    }
    case ControlKind::GroupBox:
      return new GroupFrame(QString::fromUtf8(c.text.c_str()), parent);
    // Any kind not named here or in makeControl() ends as a label with its text.
    default: {
      auto* label = new QLabel(QString::fromUtf8(c.text.c_str()), parent);
      label->setAlignment(alignmentOf(c.style) | Qt::AlignTop);
      return label;
    }
  }
}

QWidget* makeControl(const ControlTemplate& c, QWidget* parent) {
  switch (c.kind) {
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent);
      edit->setAlignment(alignmentOf(c.style) | Qt::AlignVCenter);
      return edit;
    }
    case ControlKind::RadioButton:
      return new ManualRadioButton(QString::fromUtf8(c.text.c_str()), parent);
    case ControlKind::VerticalScrollBar:
      return new QScrollBar(Qt::Vertical, parent);
    case ControlKind::HorizontalScrollBar:
      return new QScrollBar(Qt::Horizontal, parent);
    case ControlKind::PushButton:
      return new QPushButton(QString::fromUtf8(c.text.c_str()), parent);
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(QString::fromUtf8(c.text.c_str()), parent);
      button->setDefault(true);
      return button;
    }
    case ControlKind::OwnerDrawButton:
      // A bare widget has no clicked() signal, so ClickRelay::relay() returns false for it.
      return new QWidget(parent);
    case ControlKind::ListBox: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      return list;
    }
    default:
      return makeStatic(c, parent);
  }
}

}  // namespace

// Sizes are scaled apart from positions, with halves rounded away from zero. Outside the System
// font, (10, 8, 50, 14) becomes (15, 13, 75, 23), the height from 22.75.
QRect toPixels(DialogFont font, int x, int y, int width, int height) {
  const double across = font == DialogFont::System ? 2.0 : 1.5;
  const double down = font == DialogFont::System ? 2.0 : 1.625;
  const auto px = [](double units, double scale) { return static_cast<int>(std::lround(units * scale)); };
  return QRect(px(x, across), px(y, down), px(width, across), px(height, down));
}

std::vector<BuiltControl> buildControls(const DialogTemplate& t, QWidget* dialog, ButtonFactory createButton,
                                        const std::map<int, ControlMaker>& makers) {
  std::vector<BuiltControl> built;
  for (const ControlTemplate& c : t.controls) {
    const QRect rect = toPixels(t.font, c.x, c.y, c.width, c.height);
    QWidget* widget = nullptr;
    // A maker goes before the template's kind, even for a BitButton. It must return a widget, as
    // the result is used at once.
    if (auto maker = makers.find(c.id); maker != makers.end()) {
      widget = maker->second(dialog);
      widget->setGeometry(rect);
    } else if (c.kind == ControlKind::BitButton) {
      // A button that cannot be made is left out, so the result may be shorter than the template:
      // look controls up by id, not by position.
      if (!createButton) continue;
      widget = createButton(c.id, c.text.c_str(), dialog);
      if (!widget) continue;
      // Moved only: the button keeps the size the library gave it, whatever the template says.
      widget->move(rect.topLeft());
    } else {
      widget = makeControl(c, dialog);
      widget->setGeometry(rect);
      // Only a box of two lines or more wraps its text: a one-line box would
      // hide the words it wraps.
      if (auto* label = qobject_cast<QLabel*>(widget); label && c.kind == ControlKind::Text)
        label->setWordWrap(rect.height() >= 2 * label->fontMetrics().height());
    }
    // Without the tab stop bit a control leaves the Tab order, but an edit field still takes the
    // focus on a click so that it can be typed in. BitButtons and radio buttons keep the policy
    // they were made with.
    if (!(c.style & kTabStop) && c.kind != ControlKind::BitButton && c.kind != ControlKind::RadioButton)
      widget->setFocusPolicy(c.kind == ControlKind::Edit ? Qt::ClickFocus : Qt::NoFocus);
    // Drawn behind the controls it surrounds.
    if (c.kind == ControlKind::GroupBox) widget->lower();
    built.push_back({c.id, widget});
  }
  return built;
}

}  // namespace sonavine
