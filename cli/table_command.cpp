// table FILE.SON SLOT: the value table of a stored loop, computed as the loop
// editor does before it plays (without the formula check).

#include <charconv>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/session.h"
#include "loops/formula.h"

namespace sonavine {
namespace {

// The whole word must be a number; "7x" or "" are no slot.
bool parseSlot(const std::string& word, int& slot) {
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, slot);
  return ec == std::errc() && p == end && !word.empty();
}

}  // namespace

int tableCommand(CommandArgs args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return 2;
  int slot = -1;
  if (!parseSlot(args[1], slot) || slot < 0 || slot >= kSlots) {
    err << "quivelda-cli: slot \"" << args[1] << "\" is not a number from 0 to 99\n";
    return 1;
  }
  CliSession session(err);
  if (!session.load(args[0])) return 1;
  CompositionModel& model = session.model;
  if (!model.loadLoop(slot, 0)) {
    err << "quivelda-cli: slot " << slot << " holds no loop\n";
    return 1;
  }
  LoopRecord& loop = model.workingLoops[0];
  ComputeValueTable(loop, session.shell);
  out << "units " << loop.units << '\n';
  for (int i = 0; i <= loop.units; ++i) out << loop.values[i] << '\n';
  return 0;
}

}  // namespace sonavine
