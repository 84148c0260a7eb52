#include "platform/qt/template_dialog.h"

#include "platform/qt/click_relay.h"
#include "platform/qt/dialog_frame.h"

#include <QKeyEvent>
#include <QPainter>

namespace sonavine {

namespace {

const QColor kDialogFace(192, 192, 192);

}  // namespace

// Close to the old system font's cell (8 pixels across, 16 down), which is
// what 2 px per dialog unit assumes, so that template texts fit their boxes.
QFont dialogSystemFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

// 8-point MS Sans Serif drew about 5 pixels a letter in 11-pixel lines; its
// templates give their texts no room beyond that, which the narrow sans
// matches where the plain one wraps and clips.
QFont dialogSansSerif8Font() {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPixelSize(11);
  return font;
}

TemplateDialog::TemplateDialog(DialogHost& h, const DialogTemplate& t, const std::map<int, ControlMaker>& makers)
    : QDialog(h.mainWindow), host(h), template_(t) {
  setWindowFlags(dialogWindowFlags(t.style & kTitleBar));
  setWindowTitle(shownCaption(QString::fromUtf8(t.caption.c_str())));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kDialogFace);
  palette.setColor(QPalette::Button, kDialogFace);
  setPalette(palette);
  setAutoFillBackground(true);
  setFont(t.font == DialogFont::System ? dialogSystemFont() : dialogSansSerif8Font());

  auto* clicks = new ClickRelay(this, [this](int id) { EvCommand(id, 0); });
  for (const BuiltControl& c : buildControls(t, this, host.createButton, makers)) {
    if (c.id != -1) controls_[c.id] = c.widget;
    clicks->relay(c.widget, c.id);
  }
}

void TemplateDialog::Create() {
  if (created_) return;
  created_ = true;
  const QRect rect = toPixels(template_.font, template_.x, template_.y, template_.width, template_.height);
  // Template positions count from the parent window's top-left corner.
  const QPoint origin = parentWidget() ? parentWidget()->window()->geometry().topLeft() : QPoint();
  setFixedSize(rect.size());
  move(origin + rect.topLeft());
  SetupWindow();
  if (template_.style & kTitleBar) widenForCaption(*this);
}

int TemplateDialog::Execute() {
  Create();
  return exec();
}

QWidget* TemplateDialog::control(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void TemplateDialog::EvCommand(int id, int notifyCode) {
  if (notifyCode != 0) return;
  if (id == kIdOk) {
    if (CanClose()) done(kIdOk);
  } else if (id == kIdCancel) {
    done(kIdCancel);
  }
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EvCommand(kIdOk, 0);
      return;
    case Qt::Key_Escape:
      EvCommand(kIdCancel, 0);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// The title bar's close box and Escape both end the dialog as Cancel does.
void TemplateDialog::reject() { EvCommand(kIdCancel, 0); }

void TemplateDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // Without a title bar the window manager draws no frame: draw the thin
  // border and the modal frame's raised edge ourselves.
  if (template_.style & kTitleBar) return;
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (template_.style & kModalFrame) {
    painter.setPen(Qt::white);
    painter.drawLine(1, 1, width() - 3, 1);
    painter.drawLine(1, 1, 1, height() - 3);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(2, height() - 2, width() - 2, height() - 2);
    painter.drawLine(width() - 2, 2, width() - 2, height() - 2);
  }
}

}  // namespace sonavine
