#include "platform/qt/qt_shell.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QMessageBox>

#include "platform/qt/dialog_frame.h"

namespace sonavine {

namespace {

QMessageBox::Icon toQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::SaveDiscardCancel: return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    case MessageButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

MessageAnswer fromQt(int button) {
  switch (button) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Save: return MessageAnswer::Save;
    case QMessageBox::Discard: return MessageAnswer::Discard;
    default: return MessageAnswer::Ok;
  }
}

// The box fits itself to its layout whenever it is shown: a spacer as wide
// as the caption needs keeps it from getting narrower.
void holdWidthForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const QMargins margins = grid->contentsMargins();
  const int wanted = captionClientWidth(box.windowTitle(), box.devicePixelRatioF()) - margins.left() - margins.right();
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

MessageAnswer QtShell::message(const Message& m) {
  // A box without owner blocks the whole program (task-modal); otherwise it
  // belongs to the window in front, which is the dialog when one is running.
  QWidget* owner = m.owner == MessageOwner::None ? nullptr : QApplication::activeWindow();
  QMessageBox box(toQt(m.icon), shownCaption(QString::fromUtf8(m.caption.c_str())),
                  QString::fromUtf8(m.text.c_str()), toQt(m.buttons), owner);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlags(dialogWindowFlags(true));
  holdWidthForCaption(box);
  // Escape answers the box's "no" button, as the original boxes did.
  if (m.buttons == MessageButtons::OkCancel || m.buttons == MessageButtons::YesNoCancel ||
      m.buttons == MessageButtons::SaveDiscardCancel)
    box.setEscapeButton(QMessageBox::Cancel);
  if (m.buttons == MessageButtons::YesNo) box.setEscapeButton(QMessageBox::No);
  // A wait cursor left by a long operation must not hide the box's buttons.
  const bool waiting = QApplication::overrideCursor() != nullptr;
  if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  if (waiting) QApplication::restoreOverrideCursor();
  return fromQt(answer);
}

void QtShell::beep() { QApplication::beep(); }

void QtShell::waitCursor() {
  if (QApplication::overrideCursor())
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  else
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtShell::arrowCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// There is no platform restart: the memory report's Yes ends the program cleanly.
void QtShell::requestRestart() { QApplication::quit(); }

}  // namespace sonavine
