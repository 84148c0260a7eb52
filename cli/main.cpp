// quivelda-cli: the composition tools without windows.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

using sonavine::CommandArgs;

struct Command {
  const char* name;
  const char* usage;  // the arguments, for the help text
  int (*run)(CommandArgs args, std::ostream& out, std::ostream& err);
};

// One line per subcommand.
const Command kCommands[] = {
    {"info", "FILE.SON", sonavine::infoCommand},
    {"table", "FILE.SON SLOT", sonavine::tableCommand},
    {"render", "FILE.SON OUT.MID [--from H:M:S:T] [--wav OUT.WAV] [--soundfont SF2]", sonavine::renderCommand},
    {"play", "FILE.SON [--output internal|port] [--from H:M:S:T]", sonavine::playCommand},
};

int usage(std::ostream& err) {
  err << "usage:\n";
  for (const Command& c : kCommands) err << "  quivelda-cli " << c.name << ' ' << c.usage << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) return usage(std::cerr);
  for (const Command& c : kCommands) {
    if (words[0] != c.name) continue;
    const int code = c.run(CommandArgs(words).subspan(1), std::cout, std::cerr);
    if (code == 2) std::cerr << "usage: quivelda-cli " << c.name << ' ' << c.usage << '\n';
    std::cout.flush();
    return code;
  }
  std::cerr << "quivelda-cli: unknown command \"" << words[0] << "\"\n";
  return usage(std::cerr);
}
