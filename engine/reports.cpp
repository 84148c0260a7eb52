#include "engine/reports.h"

#include "engine/program_file.h"
#include "engine/shell.h"

namespace sonavine {

void reportDiskError(Shell& shell, ProgramFile& file) {
  file.close();
  shell.message({"Disk or file error ", "!!!!!!!!", MessageIcon::None, MessageButtons::Ok, MessageOwner::None});
}

void reportFileError(Shell& shell, ProgramFile& file, const std::string& caption) {
  file.close();
  shell.message({"File error ", caption, MessageIcon::None, MessageButtons::Ok, MessageOwner::None});
}

void reportMemoryProblem(Shell& shell, ProgramFile& file) {
  file.close();
  const MessageAnswer answer = shell.message({"Memory problem. Restart Windows ?", kAppTitle, MessageIcon::Error,
                                              MessageButtons::YesNo, MessageOwner::ActiveWindow});
  if (answer == MessageAnswer::Yes) shell.requestRestart();
}

}  // namespace sonavine
