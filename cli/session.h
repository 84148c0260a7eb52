#pragma once
// What every subcommand starts from: a composition model with the tool's
// shell, filled from a composition file. Owns both; one per command run.

#include <iosfwd>
#include <string>

#include "cli/stderr_shell.h"
#include "engine/composition_model.h"

namespace sonavine {

struct CliSession {
  explicit CliSession(std::ostream& err);

  // Loads the composition without touching the configuration file. False
  // when the load failed or stopped (the message is on the error stream).
  bool load(const std::string& path);

  StderrShell shell;
  CompositionModel model;
};

}  // namespace sonavine
