#include "app/program_entry.h"

#include <QLockFile>
#include <QStandardPaths>

#include "app/sonavine_app.h"
#include "platform/qt/control_library.h"
#include "engine/shell.h"

namespace sonavine {

ProgramPaths defaultProgramPaths() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  return {(dir + QStringLiteral("/sonavine.lock")).toStdString(), ControlLibrary::besideExecutable()};
}

int programEntry(Shell& shell, const ProgramPaths& paths) {
  // A lock left by a crashed instance is stale (its process is gone) and is
  // taken over by tryLock.
  QLockFile lock(QString::fromStdString(paths.lockFile));
  if (!lock.tryLock(0)) return kRefusedToStart;

  // Before any dialog exists: every dialog uses the library's buttons.
  ControlLibrary library;
  if (!library.load(paths.controlLibrary)) {
    shell.message({"Impossible to find AvineDll.dll", "", MessageIcon::None, MessageButtons::Ok, MessageOwner::None});
    return kRefusedToStart;
  }
  int result = 0;
  {
    SonavineApp application(shell, library.factory());
    result = application.run();
  }
  return result;
}

}  // namespace sonavine
