#pragma once
// Helpers of the GUI tests; their QApplication comes from qt_test_main.cpp.

#include <QApplication>
#include <QTimer>

#include "platform/template_dialog.h"

namespace sonavine::testing {

// Runs act on the next modal dialog once it is open. act must end the dialog.
template <typename Act>
void whenDialogOpens(Act act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    act(*dialog);
  });
}

}  // namespace sonavine::testing
