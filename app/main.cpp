// quivelda: the desktop program.

#include <QApplication>

#include "app/program_entry.h"
#include "app/program_icon.h"
#include "platform/qt/qt_shell.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavine"));
  QApplication::setWindowIcon(sonavine::programIcon());
  sonavine::QtShell shell;
  return sonavine::programEntry(shell, sonavine::defaultProgramPaths());
}
