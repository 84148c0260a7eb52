// quivelda: the desktop program.

#include <QApplication>

#include "app/program_entry.h"
#include "platform/qt_shell.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavine"));
  sonavine::QtShell shell;
  return sonavine::programEntry(shell, sonavine::defaultProgramPaths());
}
