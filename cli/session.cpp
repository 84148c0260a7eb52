/*
 * Starts a composition model and fills it from a file.
 */
#include "cli/session.h"

#include "files/composition_file.h"

namespace sonavine {

// shell is declared before model, so it exists when model takes it.
CliSession::CliSession(std::ostream& err) : shell(err), model(shell) { model.initComposition(); }

bool CliSession::load(const std::string& path) {
  return loadComposition(model, path, nullptr) == FileResult::Done;
}

}  // namespace sonavine
