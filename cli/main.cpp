// quivelda-cli: the composition tools without windows.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "engine/safe_write.h"
#include "engine/version.h"

namespace {

using sonavine::CommandArgs;

// One entry drives everything about a subcommand: main matches the first word against name and
// calls run, and the two texts feed the usage, the full help and the help of one command.
struct Command {
  const char* name;
  const char* usage;  // the arguments, for the help text
  const char* about;  // one line on what it does
  int (*run)(CommandArgs args, std::ostream& out, std::ostream& err);
};

// One line per subcommand.
const Command kCommands[] = {
    {"info", "FILE.SON", "the loops, the events of each track, the settings and the total time",
     sonavine::infoCommand},
    {"table", "FILE.SON SLOT", "the value table of the loop in SLOT, as the loop editor computes it",
     sonavine::tableCommand},
    {"render", "FILE.SON OUT.MID [--from H:M:S:T] [--wav OUT.WAV] [--soundfont SF2] [--threads N]",
     "the MIDI file the composition window would record (and its sound, with --wav)", sonavine::renderCommand},
    {"play", "FILE.SON [--output internal|port] [--from H:M:S:T]",
     "a live performance through the internal synthesiser or the MIDI port; Ctrl-C stops it",
     sonavine::playCommand},
};

// The caller picks the stream: requested help goes to standard output, a usage error to standard
// error.
void usage(std::ostream& to) {
  to << "usage:\n";
  for (const Command& c : kCommands) to << "  quivelda-cli " << c.name << ' ' << c.usage << '\n';
  to << "  quivelda-cli --help | --version\n";
}

void help(std::ostream& out) {
  out << "quivelda-cli: the Sonavine composition tools without windows.\n\n";
  usage(out);
  out << '\n';
  // Pads names to eight columns: "info" gets four spaces, "render" two. A name longer than eight
  // would make the unsigned subtraction wrap, so names must stay within that length.
  for (const Command& c : kCommands) out << "  " << c.name << std::string(8 - std::string(c.name).size(), ' ') << c.about << '\n';
  out << "\n'quivelda-cli COMMAND --help' shows one command; the manual page is quivelda-cli(1).\n";
}

bool asksForHelp(const std::string& word) { return word == "--help" || word == "-h"; }

}  // namespace

int main(int argc, char** argv) {
  sonavine::letOversizedWritesFail();
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    usage(std::cerr);
    return 2;
  }
  if (asksForHelp(words[0])) {
    help(std::cout);
    return 0;
  }
  if (words[0] == "--version") {
    std::cout << "quivelda-cli " << SONAVINE_VERSION << '\n';
    return 0;
  }
  for (const Command& c : kCommands) {
    if (words[0] != c.name) continue;
    // Asked anywhere among its words, help is all a command does.
    for (size_t i = 1; i < words.size(); ++i)
      if (asksForHelp(words[i])) {
        // Returns before the command runs, so "render A.SON --help" writes no file and its missing
        // argument is not reported.
        std::cout << "usage: quivelda-cli " << c.name << ' ' << c.usage << "\n  " << c.about << '\n';
        return 0;
      }
    // The command's own name is dropped: "info A.SON" passes on just "A.SON". The span points into
    // words, which lives until main returns.
    const int code = c.run(CommandArgs(words).subspan(1), std::cout, std::cerr);
    // Code 2 gets its usage line here, so a command need not know its own usage text.
    if (code == 2) std::cerr << "usage: quivelda-cli " << c.name << ' ' << c.usage << '\n';
    std::cout.flush();
    return code;
  }
  std::cerr << "quivelda-cli: unknown command \"" << words[0] << "\"\n";
  usage(std::cerr);
  return 2;
}
