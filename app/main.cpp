// quivelda: the desktop program.

#include <QApplication>
#include <QDir>
#include <iostream>

#include "app/program_entry.h"
#include "app/program_icon.h"
#include "app/program_options.h"
#include "app/working_folder.h"
#include "engine/safe_write.h"
#include "engine/shell.h"
#include "platform/qt/qt_shell.h"

// The options are read before the QApplication exists, so help and version also answer on a
// machine with no display, where constructing it would end the program.
int main(int argc, char** argv) {
  sonavine::letOversizedWritesFail();
  // Help and version touch nothing: no display, no lock, no file.
  const sonavine::ProgramOptions asked = sonavine::readProgramOptions(argc, argv);
  if (asked.request == sonavine::ProgramRequest::Help) {
    std::cout << sonavine::programHelp();
    return 0;
  }
  if (asked.request == sonavine::ProgramRequest::Version) {
    std::cout << sonavine::programVersion();
    return 0;
  }
  QApplication application(argc, argv);  // takes the window system's options out of argv
  // Read a second time because the first pass still saw Qt's own options: one such as -platform
  // may have come out as Unknown there. An unknown option is therefore refused only after this
  // reading.
  const sonavine::ProgramOptions options = sonavine::readProgramOptions(argc, argv);
  if (options.request == sonavine::ProgramRequest::Unknown) {
    std::cerr << "quivelda: unknown option \"" << options.unknown << "\"\n" << sonavine::programUsage();
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Sonavine"));
  QApplication::setWindowIcon(sonavine::programIcon());
  sonavine::QtShell shell;
  // A non-empty answer from enterDesktopFolder means the folder could not be used; the user is
  // warned and the program still starts. Without options.desktop the && skips the call, so the
  // folder is not even tried.
  if (options.desktop && !sonavine::enterDesktopFolder(QDir::homePath(), sonavine::sharedDataFolder()).isEmpty())
    shell.message({"The folder Sonavine in your home folder cannot be used: the program works in the folder it "
                   "was started in.",
                   sonavine::kAppTitle, sonavine::MessageIcon::Warning, sonavine::MessageButtons::Ok,
                   sonavine::MessageOwner::None});
  return sonavine::programEntry(shell, sonavine::defaultProgramPaths());
}
