// quivelda: the desktop program.

#include <QApplication>
#include <QDir>

#include "app/program_entry.h"
#include "app/program_icon.h"
#include "app/working_folder.h"
#include "engine/safe_write.h"
#include "engine/shell.h"
#include "platform/qt/qt_shell.h"

int main(int argc, char** argv) {
  sonavine::letOversizedWritesFail();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavine"));
  QApplication::setWindowIcon(sonavine::programIcon());
  sonavine::QtShell shell;
  if (sonavine::startedFromDesktop(argc, argv) &&
      !sonavine::enterDesktopFolder(QDir::homePath(), sonavine::sharedDataFolder()).isEmpty())
    shell.message({"The folder Sonavine in your home folder cannot be used: the program works in the folder it "
                   "was started in.",
                   sonavine::kAppTitle, sonavine::MessageIcon::Warning, sonavine::MessageButtons::Ok,
                   sonavine::MessageOwner::None});
  return sonavine::programEntry(shell, sonavine::defaultProgramPaths());
}
