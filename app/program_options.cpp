/*
 * Reads the program's words into a request and builds the texts that describe them. One table
 * supplies the help and the list given to callers, while the reader compares the words itself, so
 * a new option has to be added in both places.
 */
#include "app/program_options.h"

#include <string_view>

#include "engine/version.h"

namespace sonavine {
namespace {

constexpr ProgramOption kOptions[] = {
    {kDesktopOption, "work in ~/Sonavine, made at the first such start, as the desktop menu starts it"},
    {"--help", "show this help and end (also -h)"},
    {"--version", "show the version and end"},
};

}  // namespace

std::span<const ProgramOption> programOptions() { return kOptions; }

// Two passes give the ranking: "--version -h" asks for Help, and "--version other" for Version,
// since the second pass, which reports unknown words, is then not reached.
ProgramOptions readProgramOptions(int argc, const char* const* argv) {
  ProgramOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") return {ProgramRequest::Help, false, {}};
    if (word == "--version") options.request = ProgramRequest::Version;
  }
  if (options.request == ProgramRequest::Version) return options;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == kDesktopOption) {
      options.desktop = true;
    } else {
      options.request = ProgramRequest::Unknown;
      options.unknown = argv[i];
      return options;
    }
  }
  return options;
}

std::string programUsage() { return "usage: quivelda [--desktop]\n       quivelda --help | --version\n"; }

std::string programHelp() {
  std::string text = "quivelda: Sonavine, algorithmic MIDI composition.\n\n" + programUsage() + '\n';
  // Pads each word to 12 characters, so --desktop gets three spaces; a longer word would wrap the
  // unsigned subtraction.
  for (const ProgramOption& o : kOptions)
    text += "  " + std::string(o.word) + std::string(12 - std::string_view(o.word).size(), ' ') + o.about + '\n';
  text +=
      "\nWithout --desktop the program works in the current directory. The window system's own options\n"
      "(-platform, -style ...) are Qt's. The manual page is quivelda(1).\n";
  return text;
}

std::string programVersion() { return std::string("quivelda ") + SONAVINE_VERSION + '\n'; }

}  // namespace sonavine
