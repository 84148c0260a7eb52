#pragma once
// The subcommands of quivelda-cli. Each gets the words after its name and
// returns the process exit code: 0 done, 1 failed (reported on err), 2 wrong
// usage.

#include <iosfwd>
#include <span>
#include <string>

namespace sonavine {

using CommandArgs = std::span<const std::string>;

int infoCommand(CommandArgs args, std::ostream& out, std::ostream& err);
int tableCommand(CommandArgs args, std::ostream& out, std::ostream& err);
int renderCommand(CommandArgs args, std::ostream& out, std::ostream& err);
int playCommand(CommandArgs args, std::ostream& out, std::ostream& err);

}  // namespace sonavine
