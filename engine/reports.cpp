/*
 * Each report puts up one box through the Shell; the two file reports ignore the answer, while the
 * memory report acts on it.
 */
#include "engine/reports.h"

#include "engine/shell.h"

namespace sonavine {

void reportDiskError(Shell& shell) {
  shell.message({"Disk or file error ", "!!!!!!!!", MessageIcon::None, MessageButtons::Ok, MessageOwner::None});
}

void reportFileError(Shell& shell, const std::string& caption) {
  shell.message({"File error ", caption, MessageIcon::None, MessageButtons::Ok, MessageOwner::None});
}

void reportMemoryProblem(Shell& shell) {
  const MessageAnswer answer = shell.message({"Memory problem. Restart Windows ?", kAppTitle, MessageIcon::Error,
                                              MessageButtons::YesNo, MessageOwner::ActiveWindow});
  // Any answer but Yes just returns to the caller.
  if (answer == MessageAnswer::Yes) shell.requestRestart();
}

}  // namespace sonavine
