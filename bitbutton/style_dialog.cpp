/*
 * Runs a modal dialog that edits one control's identifier and text in a record owned by the
 * editor. SetupWindow fills the two fields from the record, and CanClose writes them back once the
 * editor's converter accepts the identifier. runStyleDialog checks its arguments, builds the shell
 * and host the dialog needs, and reports whether it ended with OK.
 */
#include "bitbutton/style_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <cstring>

#include "platform/qt/qt_shell.h"
#include "resources/templates/dialog_100.h"

namespace sonavine {

namespace {

constexpr int kIdentifierField = 101;
constexpr int kTextField = 102;

// At most maxBytes of UTF-8, cut at a whole character.
QByteArray boundedUtf8(const QString& text, qsizetype maxBytes) {
  QByteArray bytes = text.toUtf8();
  if (bytes.size() <= maxBytes) return bytes;
  // bytes[cut] is the first byte dropped; while it continues a character, the cut moves back. With
  // a limit of 93 and a two-byte letter at 92 and 93, 92 bytes remain.
  qsizetype cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  bytes.truncate(cut);
  return bytes;
}

// A zero-terminated text field of the editor's, read no further than its size.
QString fieldText(const char* field, std::size_t size) {
  return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

// The cast is unchecked: id must name a line edit of the template.
QLineEdit* edit(const TemplateDialog& dialog, int id) {
  return static_cast<QLineEdit*>(dialog.control(id));
}

}  // namespace

StyleDialog::StyleDialog(DialogHost& host, const StyleDialogBlock& block)
    : TemplateDialog(host, templates::kDialog100), block_(block) {}

void StyleDialog::SetupWindow() {
  edit(*this, kTextField)->setText(fieldText(block_.record->text, sizeof block_.record->text));
  char identifier[AVINE_ID_TEXT_SIZE] = {};
  block_.idToText(block_.record->id, identifier, sizeof identifier);
  identifier[sizeof identifier - 1] = '\0';  // whatever the editor wrote
  edit(*this, kIdentifierField)->setText(QString::fromUtf8(identifier));
}

bool StyleDialog::CanClose() {
  const QByteArray text = boundedUtf8(edit(*this, kTextField)->text(), AVINE_CONTROL_TEXT_SIZE - 1);
  const QByteArray identifier =
      boundedUtf8(edit(*this, kIdentifierField)->text(), AVINE_ID_TEXT_SIZE - 1);
  const std::uint32_t converted = block_.textToId(identifier.constData());
  if ((converted & 0xFFFF) == 0) {
    host.shell.beep();
    edit(*this, kIdentifierField)->setFocus();
    edit(*this, kIdentifierField)->selectAll();
    return false;
  }
  // The identifier is the high word: 0x00650001 stores 101.
  block_.record->id = static_cast<std::uint16_t>(converted >> 16);
  // Clearing the whole field first supplies the terminating zero, as text holds at most 93 bytes.
  std::memset(block_.record->text, 0, sizeof block_.record->text);
  std::memcpy(block_.record->text, text.constData(), static_cast<std::size_t>(text.size()));
  return true;
}

int runStyleDialog(QWidget* parent, AvineControlStyle* record, AvineTextToId textToId,
                   AvineIdToText idToText) {
  if (record == nullptr || textToId == nullptr || idToText == nullptr) return 0;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
  // The dialog keeps a reference to this block, so the block must outlive it.
  const StyleDialogBlock block{record, textToId, idToText};
  // Turns null if the widget is destroyed while the dialog runs, which the test below relies on.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  QtShell shell;
  DialogHost host{parent, nullptr, shell};
  int result = 0;
  {
    StyleDialog dialog(host, block);
    result = dialog.Execute() == kIdOk ? 1 : 0;
  }
  if (focus) {
    focus->activateWindow();
    focus->setFocus();
  }
  return result;
}

}  // namespace sonavine
