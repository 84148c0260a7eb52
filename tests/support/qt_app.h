#pragma once
// Helpers of the GUI tests; their QApplication comes from qt_test_main.cpp.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTimer>

#include "platform/qt/template_dialog.h"

namespace sonavine::testing {

// Runs act on the next modal dialog of the given class that opens and has
// not been acted on yet. act must end the dialog; to script a dialog that
// follows, call this again from inside act.
template <typename Dialog = TemplateDialog, typename Act>
void whenDialogOpens(Act act) {
  auto* poll = new QTimer;
  poll->setInterval(1);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->property("scripted").toBool()) return;
    dialog->setProperty("scripted", true);
    poll->stop();
    poll->deleteLater();
    act(*dialog);
  });
  poll->start();
}

// QCoreApplication::exit, as the program's end calls it, leaves every event
// loop started later (a dialog's exec too) ending at once until the
// application's own loop has run again: a test that ends the program that
// way calls this afterwards, so the next finds the application as it was.
inline void runAgainAfterExit() {
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// Types text as a keyboard layout would deliver it, any character at all
// (QTest only knows the keys of an ASCII keyboard).
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace sonavine::testing
