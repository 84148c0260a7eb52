// The program as it runs for a user, offscreen, making one change through
// its windows (track 3's dynamic set to 55) and then running on until it is
// killed: the recovery copy's test kills it with SIGKILL.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/composition_window.h"
#include "app/sonavine_app.h"
#include "platform/qt/control_library.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  sonavine::ControlLibrary library;
  if (!library.load(SONAVINE_BINARY_DIR "/bin/libavinedll.so")) return 3;
  sonavine::testing::RecordingShell shell;
  sonavine::SonavineApp program(shell, library.factory());
  QTimer::singleShot(0, [] {
    sonavine::TCompo* compo = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* found = qobject_cast<sonavine::TCompo*>(w)) compo = found;
    if (!compo) QCoreApplication::exit(4);
    sonavine::testing::whenDialogOpens([](sonavine::TemplateDialog& prompt) {
      if (auto* field = qobject_cast<QLineEdit*>(prompt.control(102))) field->setText(QStringLiteral("55"));
      QTest::mouseClick(prompt.control(sonavine::kIdOk), Qt::LeftButton);
    });
    QTest::mouseClick(compo->control(sonavine::kIdFirstLight + 3), Qt::LeftButton);
  });
  return program.run();
}
