// quivelda: the desktop program.

#include <QApplication>
#include <QIcon>

#include "app/program_entry.h"
#include "platform/qt/qt_shell.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavine"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/ICON_1.png")));
  sonavine::QtShell shell;
  return sonavine::programEntry(shell, sonavine::defaultProgramPaths());
}
