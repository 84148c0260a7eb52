#include "prompts/run_prompt.h"

#include <QApplication>
#include <QPointer>

#include "platform/qt/template_dialog.h"

namespace sonavine {

namespace {

// Across windows too, unlike QWidget::isAncestorOf.
bool ownsWindow(const QWidget* owner, const QWidget* window) {
  for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}

}  // namespace

bool runPrompt(TemplateDialog& dialog) {
  QPointer<QWidget> active = QApplication::activeWindow();
  // Disabling a window disables its children, and the prompt is a child of
  // the main window: the main window is left alone, modality covers it.
  if (active && ownsWindow(active, &dialog)) active = nullptr;
  if (active) active->setEnabled(false);
  const int result = dialog.Execute();
  if (active) active->setEnabled(true);
  return result != kIdCancel;
}

}  // namespace sonavine
